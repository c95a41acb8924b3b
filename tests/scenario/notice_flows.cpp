// Notices as a rehearsal team meets them: each one is read and answered. None
// is destroyed by the next message, none is left dead behind a window that
// opens over it, and the changelog repair notice reads whole.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "DialogController.h"
#include "MusicalMainController.h"
#include "QmlController.h"
#include "ShowManager.h"

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_player_core/EngineError.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using scenario::Rig;

namespace {

// Says what a machine without an audio device says at every start.
void ReportPlaybackProblem()
{
    std::string complaint = "the built-in synthesizer has no audio device to play to";
    notify::callbackDispatcher.Notify(notify::names::engineError, &complaint);
}

QWindow* ShownNotice(const Rig& rig)
{
    return qobject_cast<QWindow*>(rig.ShownMessage());
}

QString Heading(const QWindow* window)
{
    return window == nullptr ? QString() : window->property("title").toString();
}

// A click on the notice's OK button as the user's mouse gives it: through the
// window system, which a window that blocks the others keeps from it.
void ClickOk(QWindow* notice)
{
    QQuickItem* ok = scenario::FindIn(notice, QStringLiteral("okayButton"));
    QVERIFY(ok != nullptr);
    const QPointF centre = ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2));
    QTest::mouseClick(notice, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// The notices a show's load can give, in the order of the load.
const QStringList kLoadNotices { QStringLiteral("Tempo Scale Warnings"),
    QStringLiteral("Click Edits Changed"), QStringLiteral("Change Log Edits Fixed") };

// How many windows titled one of `titles` are on screen.
int OnScreen(const QStringList& titles)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [&titles](const QWindow* window) {
        return window->isVisible() && titles.contains(window->title());
    }));
}

// The most windows titled one of `titles` that stood on screen at once, counted
// whenever a window shows, from its making on.
class MostOnScreen : public QObject {
public:
    explicit MostOnScreen(QStringList titles)
        : titles(std::move(titles))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~MostOnScreen() override { QCoreApplication::instance()->removeEventFilter(this); }
    MostOnScreen(const MostOnScreen&) = delete;
    MostOnScreen& operator=(const MostOnScreen&) = delete;

    int Most() const { return most; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWindowType() && (event->type() == QEvent::Show || event->type() == QEvent::Expose)) {
            most = std::max(most, OnScreen(titles));
        }
        return false;
    }

private:
    const QStringList titles;
    int most = 0;
};

} // namespace

// A show whose newest changelog has reversed cuts, a click resolution the
// player does not know and a tempo scale past the song's end: its load has
// three notices to give. They come one at a time, in the load's order, each
// once the one before is answered (closed with its window's close button), in
// front of the window in front: the main window, or the edit tool the user
// opened while the first stood.
SCENARIO_FLOW(theLoadNoticesComeOneAtATimeEachOnceTheOneBeforeIsAnswered)
{
    for (const bool overATool : { false, true }) {
        const char* where = overATool ? "over the Click tool" : "over the main window";
        QTemporaryDir folder;
        scenario::RigOptions options;
        options.show = scenario::DemoShowWithEveryLoadNotice(folder.path().toStdString());
        const MostOnScreen atOnce(kLoadNotices);
        Rig rig(options);
        QWindow* front = qobject_cast<QWindow*>(rig.Window());
        QVERIFY(QTest::qWaitForWindowExposed(front));
        if (overATool) {
            QTRY_COMPARE(Heading(ShownNotice(rig)), kLoadNotices.front());
            QVERIFY(rig.Press(QStringLiteral("edit_click")));
            rig.Settle();
            auto* tool = qobject_cast<mivo::qt::QmlController*>(rig.Created(QStringLiteral("ClickTool")));
            QVERIFY(tool != nullptr);
            front = qobject_cast<QWindow*>(tool->GetQmlObject());
            QTRY_VERIFY(front != nullptr && front->isExposed());
        }
        for (const QString& title : kLoadNotices) {
            QTRY_COMPARE(Heading(ShownNotice(rig)), title);
            const QPointer<QWindow> notice = ShownNotice(rig);
            QTRY_VERIFY2(notice->transientParent() == front && notice->isExposed(), where);
            // Left unanswered, it stays the only one.
            QTest::qWait(300);
            QCOMPARE(ShownNotice(rig), notice.data());
            QVERIFY2(OnScreen(kLoadNotices) == 1, where);
            QVERIFY(!scenario::NoticeText(notice).isEmpty());
            notice->close();
            QTRY_VERIFY2(notice.isNull() || !notice->isVisible(), where);
        }
        rig.Settle();
        QVERIFY2(OnScreen(kLoadNotices) == 0, where);
        QVERIFY2(atOnce.Most() == 1, qPrintable(QString::number(atOnce.Most())));
    }
}

// The load notices write their positions, tempo scales and counts as the
// window writes numbers: on an Egyptian Arabic desktop in its digits and
// percent sign, each line still reading left to right ("beat 4 + 1440 ticks"
// in that order), on a German one in Latin digits with a decimal comma. The ids
// of the edits they name stay as the changelog has them.
SCENARIO_FLOW(theLoadNoticesWriteTheirNumbersAsTheDesktopDoes)
{
    struct Case {
        const char* locale;
        QStringList percents; // 150% and 87.5%
        QRegularExpression ownDigit;
        QRegularExpression foreignDigit;
    };
    const Case cases[] = {
        { "ar_EG",
            { QStringLiteral("\u0661\u0665\u0660\u066A"), QStringLiteral("\u0668\u0667\u066B\u0665\u066A") },
            QRegularExpression(QStringLiteral("[\u0660-\u0669]")),
            QRegularExpression(QStringLiteral("[0-9]")) },
        { "de_DE", { QStringLiteral("150%"), QStringLiteral("87,5%") },
            QRegularExpression(QStringLiteral("[0-9]")),
            QRegularExpression(QStringLiteral("[\u0660-\u0669]")) },
    };
    const QStringList ids { QStringLiteral("\"CUT9\""), QStringLiteral("\"REPEAT9\"") };
    for (const Case& c : cases) {
        scenario::DesktopLocale desktop(c.locale);
        QTemporaryDir folder;
        scenario::RigOptions options;
        options.show = scenario::DemoShowWithEveryLoadNotice(folder.path().toStdString());
        {
            // A second scale past the song's end, of a value with a decimal.
            const std::string logFile = (options.show / "Lantern Street-1.0.logdata").string();
            CL::ChangeLog changelog(logFile, (options.show / "show.key").string());
            changelog.GetOrAddSongLog("1").Add(
                std::make_unique<CL::TempoScale>(16320, 17280, "TEMPO8", 0.875));
            changelog.WriteToFile(logFile);
        }
        Rig rig(options);
        for (const QString& title : kLoadNotices) {
            QTRY_COMPARE(Heading(ShownNotice(rig)), title);
            const QPointer<QWindow> notice = ShownNotice(rig);
            const QString said = scenario::NoticeText(notice);
            const QString where
                = QStringLiteral("%1, %2:\n%3").arg(QString::fromLatin1(c.locale), title, said);
            if (title == kLoadNotices.front()) {
                for (const QString& percent : c.percents) {
                    QVERIFY2(said.contains(percent), qPrintable(where));
                }
            }
            QString numbers = said;
            if (title == kLoadNotices.back()) {
                for (const QString& id : ids) {
                    QVERIFY2(numbers.contains(id), qPrintable(where));
                    numbers.remove(id);
                }
            }
            QVERIFY2(numbers.contains(c.ownDigit) && !numbers.contains(c.foreignDigit), qPrintable(where));
            for (const QString& line : said.split(QLatin1Char('\n'))) {
                QVERIFY2(scenario::ReadsLeftToRight(line), qPrintable(line));
            }
            notice->close();
            QTRY_VERIFY(notice.isNull() || !notice->isVisible());
        }
    }
}

// A message that comes while a notice is on screen waits for it: the notice
// stays until it is answered, and then the message shows.
SCENARIO_FLOW(aMessageThatComesWhileANoticeStandsWaitsItsTurn)
{
    struct Case {
        const char* name;
        std::function<void(mivo::qt::MusicalMainController&)> say;
        const char* heading;
    };
    const Case cases[] = {
        { "error", [](auto& window) { window.onError("The edits could not be saved.", "Save Failed"); },
            "Save Failed" },
        { "information",
            [](auto& window) { window.onInformation("Your edits were saved.", "Save Complete"); },
            "Save Complete" },
        { "message",
            [](auto& window) { window.ShowDialog("The show files were updated.", "Files Were Updated", 2); },
            "Files Were Updated" },
    };
    for (const Case& c : cases) {
        Rig rig;
        ReportPlaybackProblem();
        QTRY_COMPARE(Heading(ShownNotice(rig)), QStringLiteral("Playback Problem"));
        const QPointer<QWindow> notice = ShownNotice(rig);

        c.say(rig.Controller());
        rig.Settle();
        QVERIFY2(!notice.isNull() && notice->isVisible(), c.name);
        QCOMPARE(ShownNotice(rig), notice.data());

        QVERIFY(scenario::PressIn(notice, QStringLiteral("okayButton")));
        QTRY_COMPARE(Heading(ShownNotice(rig)), QString::fromLatin1(c.heading));
        QCOMPARE(rig.MessageTitles().count(QStringLiteral("Playback Problem")), 1);
    }
}

// Return answers the notice on screen; held down (or left down by a tool that
// pressed it and never let go, whose window system then repeats it for good),
// it answers no more: the message that comes next stays until it is read and
// answered by a new press.
SCENARIO_FLOW(aHeldReturnAnswersOneNoticeNotTheOnesAfterIt)
{
    Rig rig;
    ReportPlaybackProblem();
    QTRY_COMPARE(Heading(ShownNotice(rig)), QStringLiteral("Playback Problem"));
    const QPointer<QWindow> notice = ShownNotice(rig);
    rig.Controller().onError("The edits could not be shared.", "Server Error on Save");

    const auto repeatReturn = [&rig](QWindow* window) {
        for (int repeat = 0; repeat < 5; ++repeat) {
            for (const QEvent::Type type : { QEvent::KeyRelease, QEvent::KeyPress }) {
                QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
                QGuiApplication::sendEvent(window, &key);
            }
            rig.Settle();
        }
    };
    QTest::keyPress(notice, Qt::Key_Return);
    QTRY_VERIFY(notice.isNull() || !notice->isVisible());
    QTRY_COMPARE(Heading(ShownNotice(rig)), QStringLiteral("Server Error on Save"));
    const QPointer<QWindow> next = ShownNotice(rig);
    QTRY_VERIFY(next->isVisible());
    repeatReturn(next);
    QVERIFY(!next.isNull() && next->isVisible());
    QCOMPARE(ShownNotice(rig), next.data());

    QTest::keyRelease(next, Qt::Key_Return);
    QTest::keyClick(next, Qt::Key_Return);
    QTRY_VERIFY(next.isNull() || !next->isVisible());
}

// A notice left open over the main window while the user opens a window that
// blocks the others (the MIDI Manager from the menu or its shortcut, an edit
// tool): the notice moves in front of that window, where its OK works, and
// what that window has to say comes once it is answered.
SCENARIO_FLOW(aNoticeLeftOpenStaysAnswerableWhenAWindowOpensOverIt)
{
    struct Case {
        const char* name;
        std::function<bool(Rig&)> open;
        const char* created;
    };
    const Case cases[] = {
        { "MIDI Manager", [](Rig& rig) { return rig.Trigger("midiManagerAction"); }, "MidiManager" },
        { "Click tool", [](Rig& rig) { return rig.Press(QStringLiteral("edit_click")); }, "ClickTool" },
    };
    for (const Case& c : cases) {
        Rig rig;
        auto* mainWindow = qobject_cast<QWindow*>(rig.Window());
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
        ReportPlaybackProblem();
        QTRY_COMPARE(Heading(ShownNotice(rig)), QStringLiteral("Playback Problem"));
        const QPointer<QWindow> notice = ShownNotice(rig);
        QCOMPARE(notice->transientParent(), mainWindow);
        QCOMPARE(notice->modality(), Qt::NonModal);

        QVERIFY2(c.open(rig), c.name);
        rig.Settle();
        auto* opened = qobject_cast<mivo::qt::QmlController*>(rig.Created(QString::fromLatin1(c.created)));
        QVERIFY2(opened != nullptr, c.name);
        auto* blocking = qobject_cast<QWindow*>(opened->GetQmlObject());
        QVERIFY2(blocking != nullptr && blocking->modality() != Qt::NonModal, c.name);
        // What the opened window has to say waits for the notice.
        NotifyMidiInputError("the MIDI input port could not be opened");

        QTRY_VERIFY2(notice->transientParent() == blocking && notice->isExposed(), c.name);
        QCOMPARE(notice->modality(), Qt::ApplicationModal);
        QVERIFY2(blocking->isVisible(), c.name);
        ClickOk(notice);
        QTRY_VERIFY2(!notice->isVisible(), c.name);

        QTRY_COMPARE(Heading(ShownNotice(rig)), QStringLiteral("MIDI Input Problem"));
        // (Listing the MIDI sources may have failed on this machine as well.)
        for (int more = 0; more < 3 && ShownNotice(rig) != nullptr; ++more) {
            QWindow* next = ShownNotice(rig);
            QTRY_VERIFY2(next->transientParent() == blocking && next->isExposed(), c.name);
            ClickOk(next);
            QTRY_VERIFY2(ShownNotice(rig) != next, c.name);
            rig.Settle();
        }
        QVERIFY2(ShownNotice(rig) == nullptr, c.name);
    }
}

// A changelog whose Cut ends before it starts (and a Repeat the same) is
// repaired as the show loads; the notice that says so keeps its plain view, but
// its lines wrap inside the window and the text scrolls where it is longer, so
// every word of it can be read. It stands in front of the main window.
SCENARIO_FLOW(theRepairNoticeReadsWholeInFrontOfTheMainWindow)
{
    QTemporaryDir where;
    scenario::RigOptions options;
    options.show = scenario::DemoShowToRepair(where.path().toStdString());
    Rig rig(options);
    auto* mainWindow = qobject_cast<QWindow*>(rig.Window());
    std::vector<QQuickView*> open = rig.Controller().GetShowManager()->GetOpenNotices();
    QCOMPARE(open.size(), std::size_t(1));
    QQuickView* notice = open.front();
    QTRY_VERIFY(notice->isExposed());
    QCOMPARE(notice->title(), QStringLiteral("Change Log Edits Fixed"));
    QCOMPARE(notice->transientParent(), mainWindow);
    QCOMPARE(notice->size(), QSize(500, 500));

    auto* text = notice->rootObject()->findChild<QQuickItem*>(QStringLiteral("messageText"));
    QVERIFY(text != nullptr);
    const QString said = text->property("text").toString();
    QVERIFY2(
        said.startsWith(QStringLiteral("We have detected and automatically fixed some unusual change log "
                                       "edits. Please review the following changes")),
        qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("CUT9")) || said.contains(QStringLiteral("Cut")), qPrintable(said));
    // Every line inside the window: the text is no wider than the view shows.
    const QRectF shown = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    QVERIFY2(
        shown.left() >= 0 && shown.right() <= notice->width(), qPrintable(QString::number(shown.right())));
    QVERIFY(text->property("lineCount").toInt() > said.count(QLatin1Char('\n')) + 1);

    // A longer text scrolls: its end can be brought into view.
    QString longer;
    for (int line = 0; line < 60; ++line) {
        longer += QStringLiteral("Song 1: a Cut from bar %1 now ends after it starts.\n").arg(line);
    }
    notice->rootObject()->setProperty("text", longer);
    auto* scroller = notice->rootObject()->findChild<QQuickItem*>(QStringLiteral("messageScroller"));
    QVERIFY(scroller != nullptr);
    QTRY_VERIFY(scroller->property("contentHeight").toDouble() > scroller->height());
    const double end = scroller->property("contentHeight").toDouble() - scroller->height();
    scroller->setProperty("contentY", end);
    QCOMPARE(scroller->property("contentY").toDouble(), end);
    QCOMPARE(notice->size(), QSize(500, 500));
}
