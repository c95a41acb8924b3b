// The Score tab: the demo show's pages and their turning, and what the tab and
// the message windows say of a show without pages and of packages that are
// hostile or damaged (a compressed bomb, a page too large, links named like
// pages, a picture too large to show).
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "MusicalMainController.h"
#include "ScoreTarFixture.h"
#include "ScoreViewController.h"

#include <kit/Path.h>
#include <mivo_player_core/Interface.h>
#include <mivo_security/ScorePackage.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

using scenario::Rig;
namespace fs = std::filesystem;
using namespace score_fixture;

namespace {

const char* const kDemoPackage = "LanternStreet.score";
// The title of the message window about the score.
const QString kScoreTitle = QStringLiteral("Score");

// A copy of the demo show whose score package holds `tar` (as the show's maker
// would encipher it); without a tar, the copy has no package at all.
scenario::RigOptions DemoShowWithPackage(const QTemporaryDir& where, const std::string* tar)
{
    const fs::path show = fs::path(where.path().toStdString()) / "show";
    fs::copy(qEnvironmentVariable("MIVO_DEMO_SHOW_DIR").toStdString(), show, fs::copy_options::recursive);
    fs::remove(show / kDemoPackage);
    if (tar != nullptr) {
        mivo_sec::WriteScorePackage((show / kDemoPackage).string(), Bytes(PlainContent(*tar)),
            mivo_sec::ReadKeyFile((show / mivo_sec::kKeyFileName).string()));
    }
    scenario::RigOptions options;
    options.show = show;
    return options;
}

QObject* ScoreView(Rig& rig)
{
    return rig.Window()->property("scoreControl").value<QObject*>();
}

// Brings the Score tab to the front as a click on it does.
bool OpenScoreTab(Rig& rig)
{
    auto* window = qobject_cast<QQuickWindow*>(rig.Window());
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
        return false;
    }
    QQuickItem* tab = rig.Find(QStringLiteral("scoreTab"));
    if (tab == nullptr) {
        return false;
    }
    QTest::mouseClick(window, Qt::LeftButton, {}, tab->mapToScene(QPointF(tab->width() / 2, 10)).toPoint());
    return QTest::qWaitFor([&] { return ScoreView(rig)->property("visible").toBool(); });
}

// The text of the score view's visible item of that name; empty when none is shown.
QString ShownText(Rig& rig, const QString& objectName)
{
    for (QQuickItem* item : ScoreView(rig)->findChildren<QQuickItem*>(objectName)) {
        if (item->isVisible()) {
            return item->property("text").toString();
        }
    }
    return {};
}

// The view has its pages, or has none to show.
bool ScoreRead(Rig& rig)
{
    const QVariant pages = ScoreView(rig)->property("imageListModel");
    return pages.isValid() && !pages.isNull();
}

bool PressNext(Rig& rig)
{
    if (!rig.Press(ScoreView(rig), QStringLiteral("nextButton"))) {
        return false;
    }
    rig.Settle();
    return true;
}

// The log lines written while an object of this class lives (they still go
// on to the log as ever).
class LogLines {
public:
    LogLines()
    {
        lines().clear();
        previous() = qInstallMessageHandler(&Keep);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    ~LogLines() { qInstallMessageHandler(previous()); }

    // The lines holding `text`.
    QStringList Holding(const QString& text) const
    {
        std::lock_guard lock(mutex());
        return lines().filter(text);
    }
    qsizetype LongestLine() const
    {
        std::lock_guard lock(mutex());
        qsizetype longest = 0;
        for (const QString& line : lines()) {
            longest = std::max(longest, line.size());
        }
        return longest;
    }

private:
    static void Keep(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            std::lock_guard lock(mutex());
            lines().append(message);
        }
        previous()(type, context, message);
    }
    static QStringList& lines()
    {
        static QStringList kept;
        return kept;
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

} // namespace

// The demo show's pages are read while the window goes on, and Next turns to
// the next page.
SCENARIO_FLOW(theDemoShowsScorePagesTurnWithNext)
{
    Rig rig;
    QVERIFY(OpenScoreTab(rig));
    QTRY_VERIFY(ScoreRead(rig));
    const qsizetype pages = rig.Controller().GetScoreViewController()->GetImageUrls().size();
    QVERIFY(pages >= 3);
    QCOMPARE(ShownText(rig, QStringLiteral("pageLabel")), QStringLiteral("Page 1 of %1").arg(pages));
    QCOMPARE(ShownText(rig, QStringLiteral("scoreMessage")), QString());
    QVERIFY(PressNext(rig));
    QTRY_COMPARE(ShownText(rig, QStringLiteral("pageLabel")), QStringLiteral("Page 2 of %1").arg(pages));
    QVERIFY(!rig.MessageTitles().contains(kScoreTitle));
}

// Pages turn while the Music Edit tab is in front; the Score tab, opened
// then, shows the page playback reached, drawn.
SCENARIO_FLOW(theScoreTabShowsThePageReachedOutOfSight)
{
    Rig rig;
    QTRY_VERIFY(ScoreRead(rig));
    const QStringList urls = rig.Controller().GetScoreViewController()->GetImageUrls();
    QVERIFY(urls.size() >= 3);
    const auto [song, pageTwo] = rig.Player().LookupPage(2);
    QCOMPARE(song, rig.Player().GetCurrentSongNumber());
    QVERIFY(!ScoreView(rig)->property("visible").toBool());
    QVERIFY(rig.Press(QStringLiteral("playButton")));
    for (int second = 0; second < 300 && rig.PlayerTick() < pageTwo; ++second) {
        QVERIFY(rig.AdvanceSeconds(1));
    }
    QVERIFY(rig.PlayerTick() >= pageTwo);
    QVERIFY(rig.Press(QStringLiteral("pauseButton")));
    rig.Settle();
    QVERIFY(OpenScoreTab(rig));
    QCOMPARE(ShownText(rig, QStringLiteral("pageLabel")), QStringLiteral("Page 2 of %1").arg(urls.size()));
    QObject* page = ScoreView(rig)->findChild<QObject*>(QStringLiteral("leftPage"));
    QVERIFY(page != nullptr);
    QObject* image = page->findChild<QObject*>(QStringLiteral("shownImage"));
    QVERIFY(image != nullptr);
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    QCOMPARE(image->property("source").toUrl().toString(), urls.at(1));
}

// A package the reader refuses (10 GiB of zeros in 120 KB before its one page;
// a page claiming more than the page bound) is said in a message window, and
// the Score tab says the score could not be read.
SCENARIO_FLOW(aRefusedScorePackageIsSaidInAWindowAndInTheTab)
{
    struct Case {
        const char* what;
        std::string tar;
        const char* reason;
    };
    const Case cases[] = {
        { "bomb", ZerosThenEntries(std::uint64_t { 10 } << 30, { File("1.png", Png(60, 80)) }),
            "The score package unpacks to more than 512 MiB." },
        { "page too large", Header("1.png", std::uint64_t { 17 } << 20) + std::string(1024, '\0'),
            "of the score package is larger than 16 MiB." },
    };
    for (const Case& c : cases) {
        QTemporaryDir where;
        Rig rig(DemoShowWithPackage(where, &c.tar));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ShownMessage() != nullptr, 30000);
        QCOMPARE(rig.ShownMessage()->property("title").toString(), kScoreTitle);
        const QString text = rig.ShownMessage()->property("text").toString();
        QVERIFY2(text.contains(QString::fromUtf8(c.reason)), qPrintable(text));
        QVERIFY(rig.Press(rig.ShownMessage(), QStringLiteral("okayButton")));
        QTRY_VERIFY(rig.ShownMessage() == nullptr);
        QVERIFY2(OpenScoreTab(rig), c.what);
        QCOMPARE(
            ShownText(rig, QStringLiteral("scoreMessage")), QStringLiteral("The score could not be read."));
        QCOMPARE(ShownText(rig, QStringLiteral("pageLabel")), QStringLiteral("No Score"));
        QQuickItem* next = rig.Find(ScoreView(rig), QStringLiteral("nextButton"));
        QVERIFY(next != nullptr);
        QVERIFY(!next->isEnabled());
    }
}

// A show without a score package says so in the tab, and nowhere else.
SCENARIO_FLOW(aShowWithoutScorePagesSaysSo)
{
    QTemporaryDir where;
    Rig rig(DemoShowWithPackage(where, nullptr));
    QVERIFY(OpenScoreTab(rig));
    QTRY_VERIFY(ScoreRead(rig));
    QCOMPARE(ShownText(rig, QStringLiteral("scoreMessage")), QStringLiteral("This show has no score pages."));
    QCOMPARE(ShownText(rig, QStringLiteral("pageLabel")), QStringLiteral("No Score"));
    QVERIFY(!rig.MessageTitles().contains(kScoreTitle));
}

// Links and folders named like pages carry no picture: they are no pages,
// rather than blank ones.
SCENARIO_FLOW(linksNamedLikePagesAreNoBlankPages)
{
    QTemporaryDir where;
    const std::string tar = Tar({ File("1.png", Png(60, 80)), Symlink("2.png", "1.png"),
        Hardlink("3.png", "1.png"), Folder("4.png"), File("5.png", Png(60, 80)) });
    Rig rig(DemoShowWithPackage(where, &tar));
    QVERIFY(OpenScoreTab(rig));
    QTRY_VERIFY(ScoreRead(rig));
    QCOMPARE(ShownText(rig, QStringLiteral("pageLabel")), QStringLiteral("Page 1 of 2"));
    QVERIFY(!rig.MessageTitles().contains(kScoreTitle));
}

// A page whose picture is too large to show (100000 x 100000) says so on the
// page, where it is turned to as well as where it is the first, and in one
// short line of the log each time, never with the page's bytes.
SCENARIO_FLOW(aPageThatCannotBeShownSaysSoOnThePage)
{
    LogLines log;
    QTemporaryDir where;
    const std::string tar = Tar({ File("1.png", Png(100000, 100000)), File("2.png", Png(60, 80)),
        File("3.png", Png(100000, 100000)) });
    Rig rig(DemoShowWithPackage(where, &tar));
    QVERIFY(OpenScoreTab(rig));
    QTRY_VERIFY(ScoreRead(rig));
    const QString notShown = QStringLiteral("This page cannot be shown.");
    QTRY_COMPARE(ShownText(rig, QStringLiteral("pageNotShown")), notShown);
    const QString lineOfPage = QStringLiteral("cannot be shown: at 100000 x 100000 pixels");
    QTRY_COMPARE(log.Holding(lineOfPage).size(), 1);

    QVERIFY(PressNext(rig));
    QTRY_COMPARE(ShownText(rig, QStringLiteral("pageLabel")), QStringLiteral("Page 2 of 3"));
    QTRY_COMPARE(ShownText(rig, QStringLiteral("pageNotShown")), QString());

    QVERIFY(PressNext(rig));
    QTRY_COMPARE(ShownText(rig, QStringLiteral("pageLabel")), QStringLiteral("Page 3 of 3"));
    QTRY_COMPARE(ShownText(rig, QStringLiteral("pageNotShown")), notShown);
    QTRY_COMPARE(log.Holding(lineOfPage).size(), 2);
    rig.Settle();
    QCOMPARE(log.Holding(lineOfPage).size(), 2);
    QCOMPARE(log.Holding(QStringLiteral("The score page 3 cannot be shown")).size(), 1);
    QVERIFY(log.Holding(QStringLiteral("base64")).isEmpty());
    QVERIFY2(log.LongestLine() < 1000, qPrintable(QString::number(log.LongestLine())));
}
