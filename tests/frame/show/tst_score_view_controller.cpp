/*
 * Tests the score view controller against a QML ScoreView that is built fresh for each test. Each
 * test writes a two-song show into a temporary folder and may add an enciphered score package. It
 * then makes a player and runs the controller's background LoadImages until imagesLoaded fires
 * exactly once. Results are read from four places: the bytes the engine's page provider holds
 * behind each image URL, the view's properties, the label and message items found by object name,
 * and the controller's error signal. Page turns are checked both ways: SetCurrentPage moves the
 * view, and invoking the view's pageChanged must move the player to the song that LookupPage gives
 * without stopping playback.
 */
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <kit/Path.h>
#include <mivo_core/notify/EventObserver.h>
#include <mivo_player_core/Interface.h>
#include <mivo_security/ScorePackage.h>
#include <mivo_security/TwoFishCipherStream.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>

#include "FrameTestShow.h"
#include "InterfaceTestShow.h"
#include "ScorePageProvider.h"
#include "ScoreTarFixture.h"
#include "ScoreViewController.h"

// These link in the QML modules so that the engine can resolve the imports of ScoreView.qml, which
// is loaded from resources under the import path added in init.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::qt::ScoreViewController;
using Entries = std::vector<std::pair<std::string, QByteArray>>;

namespace {

const QUrl kScoreView(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/ScoreView.qml"));

// The bytes of the test page numbered `page`.
QByteArray PageBytes(int page)
{
    // Tests expect pages by number, so PageBytes(0), for instance, stands for the cover image
    // written under that number.
    return frame_test::PagePng(page);
}

// The bytes the engine's page provider holds behind each of the URLs.
QList<QByteArray> PagesBehind(QQmlEngine& engine, const QStringList& urls)
{
    // The cast yields null when no provider of this type is registered under kId; every URL then
    // gets the marker below instead of a dereference of null.
    auto* provider
        = dynamic_cast<mivo::qt::ScorePageProvider*>(engine.imageProvider(mivo::qt::ScorePageProvider::kId));
    QList<QByteArray> pages;
    for (const QString& url : urls) {
        const QStringList parts = QUrl(url).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (provider == nullptr || QUrl(url).scheme() != QStringLiteral("image") || parts.size() != 2) {
            // A readable marker, not empty bytes, so a failed QCOMPARE shows the bad URL and the
            // marker can never equal a real page.
            pages.append(QByteArray("not a page URL: ") + url.toUtf8());
            continue;
        }
        pages.append(provider->Store()->Page(parts[0].toUInt(), parts[1].toLongLong()));
    }
    return pages;
}

// The package of the tests: three pages stored out of order, entries that are no
// pages, and a page numbered 10.
Entries MixedEntries()
{
    // Only 3.png, 1.png, 2.png and page10.png count as pages, and the tests expect exactly pages
    // 1, 2, 3, 10. The rejected names carry pages 91 to 94, so any of them that slipped in would
    // show up in the comparison.
    return { { "3.png", frame_test::PagePng(3) }, { "1.png", frame_test::PagePng(1) },
        { "2.png", frame_test::PagePng(2) }, { "._1.png", frame_test::PagePng(91) },
        { "1.PNG", frame_test::PagePng(92) }, { "1.jpg", frame_test::PagePng(93) },
        { "./1.png", frame_test::PagePng(94) }, { "page10.png", frame_test::PagePng(10) } };
}

// Damages the package in place: `truncate` halves its size, otherwise one byte is changed and the
// size is kept. Each way the controller must give one notice and no pages.
void Damage(const std::string& path, bool truncate)
{
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (truncate) {
        QVERIFY(file.resize(file.size() / 2));
        return;
    }
    // XOR with 0x5a changes the byte at offset 40 to a different value, whatever it was before.
    QVERIFY(file.seek(40));
    char byte = 0;
    QVERIFY(file.getChar(&byte));
    QVERIFY(file.seek(40));
    QVERIFY(file.putChar(static_cast<char>(byte ^ 0x5a)));
}

} // namespace

// The score pages of a show: read from its enciphered package, handed to the
// view in page order, and page turns that move playback.
class ScoreViewControllerTest : public QObject {
    Q_OBJECT
private slots:
    // A new folder, engine and view for each test, so no pages, URLs or view state carry over. The
    // show has songs "1" and "2".
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        show = dir->filePath(QStringLiteral("show")).toStdString();
        frame_test::WriteShow(show, { "1", "2" });
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get(), kScoreView);
        view.reset(component.create());
        // The component's error text explains a view that failed to build, for instance a missing
        // QML import.
        QVERIFY2(view, qPrintable(component.errorString()));
    }

    // The view goes before the engine that built it, and the folder holding the show is removed
    // last.
    void cleanup()
    {
        view.reset();
        engine.reset();
        dir.reset();
    }

    void pageNumbers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("page");
        // GetPageNumber takes the digits right before the extension. "p1_2.png" gives 2 and
        // "book/07.png" gives 7. With no such digits, or digits too many for an int (14 nines),
        // the result is 0.
        QTest::newRow("plain") << QStringLiteral("1.png") << 1;
        QTest::newRow("prefixed") << QStringLiteral("page10.png") << 10;
        QTest::newRow("last digits") << QStringLiteral("p1_2.png") << 2;
        QTest::newRow("in a folder") << QStringLiteral("book/07.png") << 7;
        QTest::newRow("no digits") << QStringLiteral("cover.png") << 0;
        QTest::newRow("digits not before the extension") << QStringLiteral("12cover.png") << 0;
        QTest::newRow("too large for a number") << QStringLiteral("99999999999999.png") << 0;
    }

    void pageNumbers()
    {
        QFETCH(QString, path);
        QFETCH(int, page);
        QCOMPARE(ScoreViewController::GetPageNumber(path), page);
    }

    void pagesComeInPageOrder()
    {
        frame_test::WriteScorePackage(show, "book.score", MixedEntries());
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QSignalSpy errors(&controller, &ScoreViewController::error);
        QVERIFY(Load(controller));

        const QList<QByteArray> expected { PageBytes(1), PageBytes(2), PageBytes(3), PageBytes(10) };
        QCOMPARE(Pages(controller), expected);
        // The view's model must be exactly the controller's URL list, in the same order.
        QCOMPARE(view->property("imageListModel").toStringList(), controller.GetImageUrls());
        QCOMPARE(errors.count(), 0);
        // The label counts pages from 1 and gives the total of 4 pages.
        QCOMPARE(Label(), QStringLiteral("Page 1 of 4"));
        // The image is polled for, since it may be set only once queued events have run.
        QTRY_COMPARE(view->property("currentImage1").toString(), controller.GetImageUrls().at(0));
        player->Shutdown();
    }

    void aRepeatedPageNumberKeepsArchiveOrder()
    {
        // b2 and a2 both number 2 and cover.png numbers 0. The expected order 0, 22, 21 shows that
        // equal numbers keep their archive order (b2 before a2) rather than being sorted by name.
        frame_test::WriteScorePackage(show, "book.score",
            { { "b2.png", frame_test::PagePng(22) }, { "a2.png", frame_test::PagePng(21) },
                { "cover.png", frame_test::PagePng(0) } });
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QVERIFY(Load(controller));
        QCOMPARE(Pages(controller), (QList<QByteArray> { PageBytes(0), PageBytes(22), PageBytes(21) }));
        player->Shutdown();
    }

    void damagedPackageGivesOneNoticeAndNoPages_data()
    {
        QTest::addColumn<bool>("truncate");
        QTest::newRow("tampered") << false;
        QTest::newRow("truncated") << true;
    }

    void damagedPackageGivesOneNoticeAndNoPages()
    {
        QFETCH(bool, truncate);
        frame_test::WriteScorePackage(show, "book.score", MixedEntries());
        Damage(kit::path::Join(show, "book.score"), truncate);
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QSignalSpy errors(&controller, &ScoreViewController::error);
        QVERIFY(Load(controller));

        QVERIFY(controller.GetImageUrls().isEmpty());
        QVERIFY(view->property("imageListModel").toStringList().isEmpty());
        // Exactly one notice, with non-empty text, and the view shows no image and the
        // read-failure message.
        QCOMPARE(errors.count(), 1);
        QVERIFY(!errors.at(0).at(0).value<std::string>().empty());
        QCOMPARE(view->property("currentImage1").toString(), QString());
        QCOMPARE(Message(), QStringLiteral("The score could not be read."));
        player->Shutdown();
    }

    // A page whose bytes break off is left out with one line, not shown half;
    // the pages before it stay.
    void damagedPageIsLeftOutWithOneLine()
    {
        const QByteArray first = frame_test::PagePng(1);
        const QByteArray second = frame_test::PagePng(2);
        frame_test::WriteScorePackage(show, "book.score", { { "1.png", first }, { "2.png", second } });
        const std::string path = kit::path::Join(show, "book.score");
        const std::string keyPath = kit::path::Join(show, mivo_sec::kKeyFileName);
        // The package is deciphered with its own key so that its plain content can be cut and
        // enciphered again; only the archive inside is then damaged, not the cipher.
        std::vector<unsigned char> plain;
        {
            mivo_sec::TwoFishCipherStream cipher(path);
            QVERIFY(cipher.IsValid());
            std::istream& in = cipher.GetStream();
            plain.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Rounds up to whole 512-byte tar blocks: 1 gives 512, 512 gives 512, 513 gives 1024.
        const auto padded = [](qsizetype size) { return static_cast<std::size_t>((size + 511) / 512 * 512); };
        // Keeps the 16-byte header, the first entry's 512-byte tar header and its padded data, the
        // second entry's header, and half of its data. With a 300-byte first page the cut falls at
        // 16 + 512 + 512 + 512 + half of the second page.
        plain.resize(16 + 512 + padded(first.size()) + 512 + static_cast<std::size_t>(second.size() / 2));
        mivo_sec::WriteScorePackage(path, plain, mivo_sec::ReadKeyFile(keyPath));

        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QSignalSpy errors(&controller, &ScoreViewController::error);
        // The two expected warnings are ignored. failOnWarning(".") fails the test on any other
        // warning, so the damaged page yields exactly this line plus the summary line.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"2\\.png\" .* damaged")));
        QTest::ignoreMessage(QtWarningMsg, "Some pages of the score package cannot be read.");
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QVERIFY(Load(controller));
        QCOMPARE(Pages(controller), QList<QByteArray> { PageBytes(1) });
        QCOMPARE(errors.count(), 1);
        player->Shutdown();
    }

    void plainContentThatIsNoArchiveGivesOneNotice_data()
    {
        QTest::addColumn<int>("size");
        // 10 bytes do not even fill the 16-byte header; 716 bytes fill the header and leave 700
        // bytes of 'x' that are no tar archive.
        QTest::newRow("shorter than the header") << 10;
        QTest::newRow("header and no tar") << 16 + 700;
    }

    void plainContentThatIsNoArchiveGivesOneNotice()
    {
        QFETCH(int, size);
        // The empty package is written first so that the show's key file exists; it is then
        // overwritten below with the chosen content.
        frame_test::WriteScorePackage(show, "book.score", {});
        const std::string keyPath = kit::path::Join(show, mivo_sec::kKeyFileName);
        // Properly enciphered, so only the content itself is wrong.
        mivo_sec::WriteScorePackage(kit::path::Join(show, "book.score"),
            std::vector<unsigned char>(static_cast<std::size_t>(size), 'x'), mivo_sec::ReadKeyFile(keyPath));
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QSignalSpy errors(&controller, &ScoreViewController::error);
        QVERIFY(Load(controller));
        QVERIFY(controller.GetImageUrls().isEmpty());
        QCOMPARE(errors.count(), 1);
        player->Shutdown();
    }

    // Without a package, or with one that holds no page, the view says the show
    // has no pages; nothing is wrong.
    void showWithoutPagesSaysSo_data()
    {
        QTest::addColumn<bool>("package");
        QTest::newRow("no package") << false;
        QTest::newRow("a package without pages") << true;
    }

    void showWithoutPagesSaysSo()
    {
        QFETCH(bool, package);
        if (package) {
            frame_test::WriteScorePackage(show, "book.score", { { "notes.txt", QByteArray("no page") } });
        }
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QSignalSpy errors(&controller, &ScoreViewController::error);
        QVERIFY(Load(controller));
        QCOMPARE(errors.count(), 0);
        // The model must be set to an empty list, not left unset.
        QVERIFY(view->property("imageListModel").isValid());
        QVERIFY(view->property("imageListModel").toStringList().isEmpty());
        QCOMPARE(Label(), QStringLiteral("No Score"));
        QCOMPARE(Message(), QStringLiteral("This show has no score pages."));
        player->Shutdown();
    }

    // A package of 10 GiB of compressed zeros before its page: the window goes
    // on while it is read (the view says the score is loading), and the reading
    // ends at the bound with one notice.
    void aPackageIsReadWhileTheWindowGoesOn()
    {
        WriteBombPackage();
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QSignalSpy errors(&controller, &ScoreViewController::error);
        QSignalSpy loaded(&controller, &ScoreViewController::imagesLoaded);
        // LoadImages returns before the reading ends, so the loading state and message are visible
        // at once while the label still has no pages.
        controller.LoadImages();
        QVERIFY(controller.IsLoading());
        QCOMPARE(Message(), QStringLiteral("Loading the score\u2026"));
        QCOMPARE(Label(), QStringLiteral("No Score"));

        QVERIFY(loaded.wait(30000));
        QVERIFY(!controller.IsLoading());
        QCOMPARE(errors.count(), 1);
        // The reading stops at the 512 MiB bound given in the notice, long before the 10 GiB of
        // zeros are unpacked.
        QCOMPARE(errors.at(0).at(0).value<std::string>(),
            "The score cannot be shown. The score package unpacks to more than 512 MiB.");
        QCOMPARE(Message(), QStringLiteral("The score could not be read."));
        QCOMPARE(Label(), QStringLiteral("No Score"));
        player->Shutdown();
    }

    // A reading under way is stopped when the controller goes (the next show
    // load) or when the package is read again; no result of it arrives late.
    void aReadingUnderWayIsStopped()
    {
        WriteBombPackage();
        auto player = MakePlayer(show);
        {
            ScoreViewController controller(view.get(), player, engine.get());
            QSignalSpy errors(&controller, &ScoreViewController::error);
            controller.LoadImages();
            // Load starts a second reading while the first runs. Its spy must see one imagesLoaded
            // and errors just one notice, so the stopped reading reports nothing.
            QTest::qWait(50);
            QVERIFY(Load(controller));
            QCOMPARE(errors.count(), 1);
        }
        {
            auto controller = std::make_unique<ScoreViewController>(view.get(), player, engine.get());
            controller->LoadImages();
            QTest::qWait(50);
            // The controller is destroyed mid-reading, and the wait afterwards gives any late
            // result the chance to arrive at a controller that is gone.
            controller.reset();
            QTest::qWait(50);
        }
        player->Shutdown();
    }

    // A page too large to show (100000 x 100000) says so on the page and writes
    // one short line to the log where it is shown; the page's bytes never go
    // to the log.
    void aPageThatCannotBeDecodedWritesOneLine()
    {
        // Only the image header claims 100000 x 100000 pixels; the page fails when it is decoded
        // for display.
        const QByteArray huge = QByteArray::fromStdString(score_fixture::Png(100000, 100000));
        frame_test::WriteScorePackage(show, "book.score", { { "1.png", huge }, { "2.png", PageBytes(2) } });
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        // The pattern allows at most 300 characters and no line break, so neither the page's bytes
        // nor a second line can be in the log.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^[^\\n]{0,300}The score page 1 cannot be shown: at 100000 x "
                                              "100000 pixels it is too large to show\\.$")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QVERIFY(Load(controller));
        auto* page = view->findChild<QObject*>(QStringLiteral("leftPage"));
        QVERIFY(page != nullptr);
        // Polled, because the decode failure reaches the page only after loading has run.
        QTRY_VERIFY(page->property("failed").toBool());
        auto* notShown = page->findChild<QObject*>(QStringLiteral("pageNotShown"));
        QVERIFY(notShown != nullptr && notShown->property("visible").toBool());
        QCOMPARE(Label(), QStringLiteral("Page 1 of 2"));
        // The page after it is shown as ever.
        controller.SetCurrentPage(2);
        QTRY_COMPARE(view->property("currentImage1").toString(), controller.GetImageUrls().at(1));
        // Moving on to a good page clears the failed flag of that same page item.
        QTRY_VERIFY(!page->property("failed").toBool());
        player->Shutdown();
    }

    void ofTwoPackagesTheFirstByNameIsRead()
    {
        // The packages are written b, a, c, and b and c are damaged. Since no notice comes, only
        // a.score, the first by name, is read, whatever the write order.
        frame_test::WriteScorePackage(show, "b.score", { { "1.png", frame_test::PagePng(1) } });
        Damage(kit::path::Join(show, "b.score"), false);
        frame_test::WriteScorePackage(show, "a.score", { { "1.png", frame_test::PagePng(1) } });
        frame_test::WriteScorePackage(show, "c.score", { { "1.png", frame_test::PagePng(1) } });
        Damage(kit::path::Join(show, "c.score"), false);
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QSignalSpy errors(&controller, &ScoreViewController::error);
        QVERIFY(Load(controller));
        QCOMPARE(Pages(controller), QList<QByteArray> { PageBytes(1) });
        QCOMPARE(errors.count(), 0);
        player->Shutdown();
    }

    void playerPageMovesTheView()
    {
        frame_test::WriteScorePackage(show, "book.score", MixedEntries());
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QVERIFY(Load(controller));
        controller.SetCurrentPage(3);
        // SetCurrentPage counts from 1 while currentIndex counts from 0: page 3 is index 2.
        QCOMPARE(view->property("currentIndex").toInt(), 2);
        QTRY_COMPARE(view->property("currentImage1").toString(), controller.GetImageUrls().at(2));
        QCOMPARE(Label(), QStringLiteral("Page 3 of 4"));
        player->Shutdown();
    }

    void pageTurnsDuringPlaybackOfTheDemoShowLandOnThePage()
    {
        interface_test::TempFolder folder;
        const std::string demo = interface_test::CopyDemoShow(folder);
        if (demo.empty()) {
            QSKIP("this build has no demo show");
        }
        auto player = MakePlayer(demo);
        ScoreViewController controller(view.get(), player, engine.get());
        QVERIFY(Load(controller));
        const int pages = static_cast<int>(controller.GetImageUrls().size());
        QVERIFY(pages >= 3);

        // The main window's part: the player's page notification moves the view.
        std::atomic<int> reported { 0 };
        notify::EventObserver observer;
        // The callback keeps the last value the player reports; the loop waits until it equals the
        // page turned to.
        observer.SetCallbackFunc(
            [&reported](int, int value, const char*, void*) { reported.store(value); }, nullptr);
        observer.RegisterPageNum(1);

        player->Play();
        QVERIFY(player->GetIsPlaying());
        // Turns forward, to the last page, back to the first, and to the next to last, so jumps in
        // both directions are covered.
        for (const int page : { 2, pages, 1, pages - 1 }) {
            // Reset so that the previous turn's report cannot satisfy this turn's wait.
            reported.store(0);
            QVERIFY(QMetaObject::invokeMethod(view.get(), "pageChanged", Q_ARG(int, page)));
            // The turn must land in the song that LookupPage gives for the page; the tick is not
            // checked.
            const auto [song, tick] = player->LookupPage(static_cast<unsigned int>(page));
            QCOMPARE(player->GetCurrentSongNumber(), song);
            QVERIFY2(player->GetIsPlaying(), "the turn stopped playback");
            QTRY_COMPARE_WITH_TIMEOUT(reported.load(), page, 20000);
            // As the main window does: the reported page, not the requested one, moves the view.
            controller.SetCurrentPage(reported.load());
            QCOMPARE(view->property("currentIndex").toInt(), page - 1);
            QCOMPARE(Label(), QStringLiteral("Page %1 of %2").arg(page).arg(pages));
        }
        player->Shutdown();
    }

    void failedPageTurnKeepsPlaybackGoing()
    {
        frame_test::WriteScorePackage(show, "book.score", MixedEntries());
        auto player = MakePlayer(show);
        ScoreViewController controller(view.get(), player, engine.get());
        QVERIFY(Load(controller));
        // 1920 ticks is one bar of 4/4 at 480 ticks a quarter, so playback starts at the second
        // bar of song "1".
        player->Seek(1920);
        player->Play();
        // The show lists no pages at all: every lookup fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not turn to page 1")));
        QVERIFY(QMetaObject::invokeMethod(view.get(), "pageChanged", Q_ARG(int, 1)));
        QVERIFY(player->GetIsPlaying());
        QCOMPARE(player->GetCurrentSongNumber(), std::string("1"));
        player->Shutdown();
    }

    // With MIVO_SCORE_SHOT set to a file name, the demo show's first spread is
    // saved there as seen on screen (run under a display server to check by eye).
    void demoShowPagesOnScreen()
    {
        interface_test::TempFolder folder;
        const std::string demo = interface_test::CopyDemoShow(folder);
        if (demo.empty()) {
            QSKIP("this build has no demo show");
        }
        auto player = MakePlayer(demo);
        QQuickView window;
        window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.setResizeMode(QQuickView::SizeRootObjectToView);
        window.resize(1000, 700);
        window.setColor(Qt::black);
        window.setSource(kScoreView);
        QVERIFY(window.rootObject() != nullptr);
        // The view here lives in a shown window, unlike the offscreen view of init, so its
        // painting can be grabbed.
        ScoreViewController controller(window.rootObject(), player, window.engine());
        QVERIFY(Load(controller));
        window.rootObject()->setProperty("twoUpMode", true);
        // In two-up mode page 2 shows URLs 1 and 2, that is pages 2 and 3, as currentImage1 and
        // currentImage2.
        controller.SetCurrentPage(2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(
            window.rootObject()->property("currentImage2").toString(), controller.GetImageUrls().at(2));
        QTRY_COMPARE(
            window.rootObject()->property("currentImage1").toString(), controller.GetImageUrls().at(1));

        QImage shot;
        // The window is grabbed again until more than a fifth of the sampled pixels are light,
        // because the pages may paint a few frames after the images are set.
        QTRY_VERIFY_WITH_TIMEOUT((shot = window.grabWindow(), PaintedShare(shot) > 0.2), 10000);
        const QByteArray path = qgetenv("MIVO_SCORE_SHOT");
        if (!path.isEmpty()) {
            QVERIFY(shot.save(QString::fromLocal8Bit(path)));
        }
        player->Shutdown();
    }

private:
    // A package of that plain content under the show's key.
    void WritePlainPackage(const std::string& plain)
    {
        // Creates the key file, which the plain content is then enciphered with.
        frame_test::WriteScorePackage(show, "book.score", {});
        mivo_sec::WriteScorePackage(kit::path::Join(show, "book.score"), score_fixture::Bytes(plain),
            mivo_sec::ReadKeyFile(kit::path::Join(show, mivo_sec::kKeyFileName)));
    }

    // 10 GiB of zeros before one page, in 120 KB of bzip2.
    void WriteBombPackage()
    {
        // 10 << 30 bytes is 10 GiB of zeros, followed by one entry "1.png".
        WritePlainPackage(score_fixture::PlainContent(score_fixture::ZerosThenEntries(
            std::uint64_t { 10 } << 30, { score_fixture::File("1.png", "a") })));
    }

    std::shared_ptr<Interface> MakePlayer(const std::string& folder)
    {
        return interface_test::MakePlayer(folder, nullptr, mivo_midi::ManualTimeSource::Mode::Manual);
    }

    // Reads the package as the window does and waits until the reading has ended.
    static bool Load(ScoreViewController& controller)
    {
        // The spy is made before LoadImages so the signal cannot be missed; a count other than 1
        // also fails.
        QSignalSpy loaded(&controller, &ScoreViewController::imagesLoaded);
        controller.LoadImages();
        return loaded.wait(30000) && loaded.count() == 1;
    }

    QList<QByteArray> Pages(const ScoreViewController& controller) const
    {
        return PagesBehind(*engine, controller.GetImageUrls());
    }

    QString Message() const
    {
        auto* message = view->findChild<QObject*>(QStringLiteral("scoreMessage"));
        // A hidden message reads as empty, so tests can check that no message shows.
        return message && message->property("visible").toBool() ? message->property("text").toString()
                                                                : QString();
    }

    QString Label() const
    {
        auto* label = view->findChild<QObject*>(QStringLiteral("pageLabel"));
        return label ? label->property("text").toString() : QString();
    }

    // The share of the page area that is not the view's own background: the
    // pages are light, the view is dark.
    static double PaintedShare(const QImage& shot)
    {
        int light = 0;
        int all = 0;
        // Samples every fourth pixel in both directions over the top three quarters. A 1000 x 700
        // grab gives 132 rows by 250 columns, that is 33000 samples; a grey level above 200 counts
        // as light.
        for (int y = 0; y < shot.height() * 3 / 4; y += 4) {
            for (int x = 0; x < shot.width(); x += 4) {
                ++all;
                light += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
            }
        }
        // An empty image gives 0 rather than a division by zero.
        return all ? double(light) / all : 0.0;
    }

    // Declared so that the members are destroyed in the order cleanup uses: view, engine, then
    // folder.
    std::unique_ptr<QTemporaryDir> dir;
    std::string show;
    std::unique_ptr<QQmlEngine> engine;
    // Owns the root object made by the component in init, which the controller under test drives.
    std::unique_ptr<QObject> view;
};

// QTEST_MAIN starts a GUI application, which the QQuickView and the image decoding need.
QTEST_MAIN(ScoreViewControllerTest)
#include "tst_score_view_controller.moc"
