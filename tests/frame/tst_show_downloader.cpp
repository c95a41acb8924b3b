// The start-up download's controller and its progress window, offscreen.
#include <QElapsedTimer>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include <mivo_networking_http/mivo_download/DownloadException.h>

#include "NetworkingTestShow.h"
#include "ShowDownloaderController.h"
#include "WebServiceProcess.h"

// Links in the two static QML plugins named here so the engine can import their modules. Without
// them the downloader's QML would not load and Make would abort.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::networking::DownloadCallbacks;
using mivo::networking::DownloadPlan;
using mivo::networking::DownloadPlanEntry;
using mivo::networking::ShowAccount;
using mivo::networking::ShowPackageInfo;
using mivo::qt::ShowDownloaderController;
using namespace networking_test;
namespace fs = std::filesystem;

namespace {

// Counts and remembers what the controller emits, on the GUI thread (queued),
// so the worker never writes what the test reads.
struct Observed : QObject {
    int completes = 0;
    int cancels = 0;
    // Each totalProgressChanged as a (received, total) pair, in the order the GUI thread received
    // them.
    std::vector<std::pair<int, int>> totals;
    ShowPackageInfo package;

    // Queued connections run the lambdas on this object's thread through the event loop. Emissions
    // from the worker are therefore seen only while QTRY_ or qWait spins the loop, and the
    // counters are touched by the GUI thread alone.
    explicit Observed(ShowDownloaderController& controller)
    {
        connect(
            &controller, &ShowDownloaderController::DownloadCompleteSignal, this,
            [this](const ShowPackageInfo& p) {
                ++completes;
                package = p;
            },
            Qt::QueuedConnection);
        connect(
            &controller, &ShowDownloaderController::Cancelled, this, [this] { ++cancels; },
            Qt::QueuedConnection);
        connect(
            &controller, &ShowDownloaderController::totalProgressChanged, this,
            [this](int received, int total) { totals.emplace_back(received, total); }, Qt::QueuedConnection);
    }
};

// Waits on the worker for the cancel flag (at most a minute).
bool WaitForCancel(const std::atomic<bool>* cancel)
{
    // 60000 sleeps of 1 ms put a cap of roughly a minute on the wait. The return value tells
    // whether cancel was actually set or the wait ran out.
    for (int i = 0; i < 60000 && !cancel->load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cancel->load();
}

// Null when the controller has no object or its object is not a QQuickWindow.
QQuickWindow* WindowOf(const ShowDownloaderController& controller)
{
    return qobject_cast<QQuickWindow*>(controller.GetQmlObject());
}

// A show in a folder without credentials file.
ShowPackageInfo TestPackage()
{
    // The injected download functions get this package back as account.package. Several return it,
    // which is why observed.package.id equals kShowId.
    ShowPackageInfo package;
    package.id = kShowId;
    package.showFolder = QDir::tempPath().toStdString() + "/no-such-show-folder";
    return package;
}

} // namespace

class ShowDownloaderTest : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase after the style is chosen, and destroyed in cleanupTestCase after
    // every controller has gone.
    std::unique_ptr<QQmlEngine> engine;

    // Aborts the run when the window did not load, since every test goes on to use the window.
    std::unique_ptr<ShowDownloaderController> Make()
    {
        auto controller = std::make_unique<ShowDownloaderController>(engine.get(), nullptr, 7);
        if (controller->GetQmlObject() == nullptr) {
            qFatal("ShowDownloader.qml did not load");
        }
        return controller;
    }

private slots:
    void initTestCase()
    {
        // The style must be set before the engine loads any Controls QML; after that it would have
        // no effect.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void cleanupTestCase() { engine.reset(); }

    // The window shows itself, possibly later, hence QTRY. SetStatus reaches downloadStatus
    // unchanged, and the status text uses PlainText, so the <b> markup appears literally instead
    // of as bold.
    void windowShowsItselfAndTheStatus()
    {
        auto controller = Make();
        QQuickWindow* window = WindowOf(*controller);
        QVERIFY(window != nullptr);
        QCOMPARE(window->title(), QStringLiteral("Downloading Show"));
        QTRY_VERIFY(window->isVisible());
        controller->SetStatus("Downloading <b>show.json</b>");
        QCOMPARE(
            window->property("downloadStatus").toString(), QStringLiteral("Downloading <b>show.json</b>"));
        auto* status = window->findChild<QQuickItem*>(QStringLiteral("statusText"));
        QVERIFY(status != nullptr);
        QCOMPARE(status->property("textFormat").toInt(), static_cast<int>(Qt::PlainText));
    }

    // 100 reports 10 ms apart: the first at once, then one update per 100 ms,
    // and the last with the full count.
    void progressReachesTheWindowTenTimesASecond()
    {
        auto controller = Make();
        Observed observed(*controller);
        auto now = std::make_shared<std::atomic<std::int64_t>>(0);
        // The clock reads a shared millisecond counter that only the download function advances,
        // so the 100 ms limit depends on the steps below and not on real time.
        controller->SetClock(
            [now] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(*now)); });
        controller->SetDownloadFunction(
            [now](const ShowAccount& account, std::shared_ptr<DownloadCallbacks> callbacks,
                const std::atomic<bool>*, int, std::unique_ptr<DownloadPlan>) {
                callbacks->progress("1.mid", 10, 0); // no total: ignored
                callbacks->downloadSize(100000);
                for (int i = 1; i <= 100; ++i) {
                    *now += 10;
                    callbacks->progress("1.mid", static_cast<std::uint64_t>(i) * 1000, 100000);
                }
                return account.package;
            });
        controller->Download(TestPackage(), std::make_unique<DownloadPlan>());
        QTRY_COMPARE(observed.completes, 1);
        // Reports arrive at 10, 20, …, 1000 ms. Those at 10 ms (the first one) and at 110, 210, …,
        // 910 ms pass the limit, giving 10. The one at 1000 ms comes only 90 ms later but is the
        // full count, making 11. Index 1 is therefore 11 × 1000 at 110 ms.
        QCOMPARE(observed.totals.size(), std::size_t { 11 });
        QCOMPARE(observed.totals[1], std::make_pair(11000, 100000));
        QCOMPARE(observed.totals.front(), std::make_pair(1000, 100000));
        QCOMPARE(observed.totals.back(), std::make_pair(100000, 100000));
        QCOMPARE(observed.package.id, std::string(kShowId));
        auto* label = WindowOf(*controller)->findChild<QQuickItem*>(QStringLiteral("progressText"));
        // 100000 bytes in kB is 100000 / 1024 ≈ 97.7, and the label shows 97.
        QCOMPARE(label->property("text").toString(), QStringLiteral("97/97 kB"));
    }

    // A service that sends a little and then stalls: the window still shows
    // what came, at once.
    void firstReportOfAFileShowsAtOnce()
    {
        auto controller = Make();
        Observed observed(*controller);
        // The clock never moves, so only the rule that a file's first report shows at once can get
        // 1000 bytes into the window.
        controller->SetClock([] { return std::chrono::steady_clock::time_point {}; });
        controller->SetDownloadFunction(
            [](const ShowAccount& account, std::shared_ptr<DownloadCallbacks> callbacks,
                const std::atomic<bool>* cancel, int, std::unique_ptr<DownloadPlan>) {
                // The total is 6953 bytes, which the label keeps in bytes, matching the "under 10
                // kB" row below.
                callbacks->downloadSize(2953 + 4000);
                callbacks->progressStatus("Downloading 1.mid (1 of 2)");
                callbacks->progress("1.mid", 1000, 2953);
                WaitForCancel(cancel);
                return account.package;
            });
        controller->Download(TestPackage(), std::make_unique<DownloadPlan>());
        QQuickWindow* window = WindowOf(*controller);
        auto* label = window->findChild<QQuickItem*>(QStringLiteral("progressText"));
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("1000/6953 bytes"));
        QCOMPARE(window->property("downloadStatus").toString(), QStringLiteral("Downloading 1.mid (1 of 2)"));
        QVERIFY(
            window->findChild<QQuickItem*>(QStringLiteral("progressBar"))->property("value").toDouble() > 0);
        // Sets the cancel flag and waits, so the worker stuck in WaitForCancel ends before the
        // controller is destroyed.
        controller->StopAndWait();
    }

    // Reports dropped by the limit lose no bytes; a file that starts over
    // counts down, not up by four billion.
    void totalFollowsEachFilesLastCount()
    {
        auto controller = Make();
        Observed observed(*controller);
        auto now = std::make_shared<std::atomic<std::int64_t>>(0);
        controller->SetClock(
            [now] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(*now)); });
        controller->SetDownloadFunction(
            [now](const ShowAccount& account, std::shared_ptr<DownloadCallbacks> callbacks,
                const std::atomic<bool>*, int, std::unique_ptr<DownloadPlan>) {
                // The emitted totals pair with clock times of 100, 200, 300 and 400 ms. The report
                // at 150 ms comes within 100 ms of the previous one and is held back.
                callbacks->downloadSize(10000);
                *now += 100;
                callbacks->progress("a.mid", 3000, 5000);
                *now += 50;
                callbacks->progress("a.mid", 4000, 5000); // dropped
                *now += 50;
                callbacks->progress("b.mid", 1000, 5000);
                *now += 100;
                callbacks->progress("a.mid", 5000, 5000);
                *now += 100;
                // b starts over from 1000 to 500, so the total falls by 500 (6000 to 5500) instead
                // of wrapping an unsigned difference.
                callbacks->progress("b.mid", 500, 5000);
                return account.package;
            });
        controller->Download(TestPackage(), std::make_unique<DownloadPlan>());
        QTRY_COMPARE(observed.completes, 1);
        const std::vector<std::pair<int, int>> expected { { 3000, 10000 }, { 4000, 10000 }, { 6000, 10000 },
            { 5500, 10000 } };
        QCOMPARE(observed.totals, expected);
    }

    void progressLabel_data()
    {
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("label");
        // These rows fix the unit choice: 2953 bytes stays in bytes, exactly 1 MiB is still shown
        // as 1024 kB, and 3 MiB is shown as MB.
        QTest::newRow("MB") << 1048576 << 3 * 1048576 << QStringLiteral("1/3 MB");
        QTest::newRow("kB") << 1024 << 500 * 1024 << QStringLiteral("1/500 kB");
        QTest::newRow("under 10 kB in bytes") << 1000 << 2953 << QStringLiteral("1000/2953 bytes");
        QTest::newRow("exactly 1 MiB is kB") << 0 << 1048576 << QStringLiteral("0/1024 kB");
    }

    void progressLabel()
    {
        QFETCH(int, received);
        QFETCH(int, total);
        QFETCH(QString, label);
        auto controller = Make();
        QQuickWindow* window = WindowOf(*controller);
        // Calls the window's totalProgressChanged directly, so the label and bar are checked
        // without any download running.
        QMetaObject::invokeMethod(window, "totalProgressChanged", Q_ARG(int, received), Q_ARG(int, total));
        auto* text = window->findChild<QQuickItem*>(QStringLiteral("progressText"));
        QCOMPARE(text->property("text").toString(), label);
        auto* bar = window->findChild<QQuickItem*>(QStringLiteral("progressBar"));
        // The bar is the plain fraction received / total, for example 1024 / (500 × 1024) = 0.002.
        QCOMPARE(bar->property("value").toDouble(), static_cast<double>(received) / total);
    }

    // The error is shown escaped; the main window waits for its acknowledgement.
    void errorWaitsForAcknowledgement()
    {
        auto controller = Make();
        Observed observed(*controller);
        controller->SetDownloadFunction(
            [](const ShowAccount&, std::shared_ptr<DownloadCallbacks>, const std::atomic<bool>*, int,
                std::unique_ptr<DownloadPlan>) -> ShowPackageInfo {
                // The message carries HTML that must not be interpreted. The dialog text below
                // shows the same text with <, > and " escaped.
                throw mivo_download::DownloadException("The file <img src=\"http://x/\"> failed.");
            });
        QQuickWindow* window = WindowOf(*controller);
        QTRY_VERIFY(window->isVisible());
        controller->Download(TestPackage(), std::make_unique<DownloadPlan>());
        auto* dialog = window->findChild<QQuickWindow*>(QStringLiteral("errorDialog"));
        QVERIFY(dialog != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("text").toString(),
            QStringLiteral("The file &lt;img src=&quot;http://x/&quot;&gt; failed."));
        // The progress window hides while the dialog stays up. The qWait then gives a wrongly sent
        // completion time to arrive before the count is checked.
        QTRY_VERIFY(!window->isVisible());
        QTest::qWait(50);
        QCOMPARE(observed.completes, 0);
        // Only the dialog's accepted lets the completion through. The second wait checks that it
        // comes once and not again.
        QMetaObject::invokeMethod(dialog, "accepted");
        QTRY_COMPARE(observed.completes, 1);
        QTest::qWait(50);
        QCOMPARE(observed.completes, 1);
    }

    // A failure other than DownloadException also opens the dialog and sets the status to
    // "Error!", with no completion.
    void otherFailureSaysErrorToo()
    {
        auto controller = Make();
        Observed observed(*controller);
        controller->SetDownloadFunction(
            [](const ShowAccount&, std::shared_ptr<DownloadCallbacks>, const std::atomic<bool>*, int,
                std::unique_ptr<DownloadPlan>) -> ShowPackageInfo { throw std::runtime_error("disk full"); });
        controller->Download(TestPackage(), std::make_unique<DownloadPlan>());
        auto* dialog = WindowOf(*controller)->findChild<QQuickWindow*>(QStringLiteral("errorDialog"));
        QTRY_VERIFY(dialog->isVisible());
        QTRY_COMPARE(WindowOf(*controller)->property("downloadStatus").toString(), QStringLiteral("Error!"));
        QCOMPARE(observed.completes, 0);
    }

    // Credentials others may read are refused before anything is sent; the
    // error names the problem, never the token.
    void unsafeCredentialsAreAnError()
    {
        QTemporaryDir local;
        ShowPackageInfo package = TestPackage();
        package.showFolder = local.path().toStdString();
        mivo::networking::ShowCredentials::WriteToken(package.showFolder, kToken);
        // Owner read/write plus group and other read gives mode 0644. The controller must refuse
        // this before the download function is ever called.
        QFile::setPermissions(local.filePath(QStringLiteral("credentials.json")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::ReadOther);
        auto controller = Make();
        Observed observed(*controller);
        std::atomic<bool> called { false };
        controller->SetDownloadFunction(
            [&called](const ShowAccount& account, std::shared_ptr<DownloadCallbacks>,
                const std::atomic<bool>*, int, std::unique_ptr<DownloadPlan>) {
                called = true;
                return account.package;
            });
        controller->Download(package, std::make_unique<DownloadPlan>());
        auto* dialog = WindowOf(*controller)->findChild<QQuickWindow*>(QStringLiteral("errorDialog"));
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->property("text").toString().contains(QStringLiteral("mode 0600")));
        // The dialog names the required mode but never contains the token that was written.
        QVERIFY(!dialog->property("text").toString().contains(QString::fromLatin1(kToken)));
        QVERIFY(!called);
        QCOMPARE(observed.completes, 0);
    }

    // Cancel hides the window; once the worker has stopped the launcher goes on
    // with the local files: exactly one completion, also when the download
    // finishes anyway or returns nothing.
    void cancelCompletesOnceAfterTheWorkerEnds_data()
    {
        // What the worker does once it sees cancel: 0 throws DownloadCancelled, 1 returns the
        // package anyway, and 2 returns an empty ShowPackageInfo.
        QTest::addColumn<int>("ending");
        QTest::newRow("cancelled") << 0;
        QTest::newRow("finished anyway") << 1;
        QTest::newRow("nothing returned") << 2;
    }

    void cancelCompletesOnceAfterTheWorkerEnds()
    {
        QFETCH(int, ending);
        auto controller = Make();
        Observed observed(*controller);
        controller->SetDownloadFunction(
            [ending](const ShowAccount& account, std::shared_ptr<DownloadCallbacks>,
                const std::atomic<bool>* cancel, int, std::unique_ptr<DownloadPlan>) {
                // If cancel never comes within the minute the worker throws, and then no
                // completion would follow the cancel.
                if (!WaitForCancel(cancel)) {
                    throw std::runtime_error("never cancelled");
                }
                if (ending == 0) {
                    throw mivo_download::DownloadCancelled();
                }
                return ending == 1 ? account.package : ShowPackageInfo {};
            });
        QQuickWindow* window = WindowOf(*controller);
        QTRY_VERIFY(window->isVisible());
        controller->Download(TestPackage(), std::make_unique<DownloadPlan>());
        // Invokes the window's cancel as a user would. The window must hide, and exactly one
        // completion must follow in all three endings. Cancelled may be emitted more than once, so
        // only at least one is required.
        QMetaObject::invokeMethod(window, "cancel");
        QTRY_VERIFY(!window->isVisible());
        QTRY_COMPARE(observed.completes, 1);
        QTest::qWait(50);
        QCOMPARE(observed.completes, 1);
        QVERIFY(observed.cancels >= 1);
    }

    // A second download joins the first worker, which has ended but is joinable.
    void secondDownloadAfterTheFirstEnded()
    {
        auto controller = Make();
        Observed observed(*controller);
        controller->SetDownloadFunction(
            [](const ShowAccount& account, std::shared_ptr<DownloadCallbacks>, const std::atomic<bool>*, int,
                std::unique_ptr<DownloadPlan>) { return account.package; });
        controller->Download(TestPackage(), std::make_unique<DownloadPlan>());
        QTRY_COMPARE(observed.completes, 1);
        // The second Download runs only after the first worker has ended, so it must cope with a
        // worker that has finished but has not been joined.
        controller->Download(TestPackage(), std::make_unique<DownloadPlan>());
        QTRY_COMPARE(observed.completes, 2);
    }

    // Disposing of the downloader while the worker delivers an error must not
    // leave the two threads waiting on each other.
    void destroyingWhileTheWorkerReportsAnErrorReturns()
    {
        auto controller = Make();
        Observed observed(*controller);
        controller->SetDownloadFunction(
            [](const ShowAccount&, std::shared_ptr<DownloadCallbacks> callbacks,
                const std::atomic<bool>* cancel, int, std::unique_ptr<DownloadPlan>) -> ShowPackageInfo {
                // Waits until the destruction sets cancel, then reports an error and throws, so
                // the error arrives while the controller is going away.
                WaitForCancel(cancel);
                callbacks->error("late error");
                throw mivo_download::DownloadException("late error");
            });
        controller->Download(TestPackage(), std::make_unique<DownloadPlan>());
        QElapsedTimer timer;
        timer.start();
        // Must return well within 30 s, and the late error must not produce a completion
        // afterwards.
        controller.reset();
        QVERIFY(timer.elapsed() < 30000);
        QTest::qWait(50);
        QCOMPARE(observed.completes, 0);
    }

    // Against the test web service: the whole show arrives with progress; a
    // download that hangs is ended by disposing of the downloader, leaving no
    // partial file.
    void downloadsFromTheWebService()
    {
        QTemporaryDir local;
        WebServiceProcess service;
        service.AddShowFile(kShowId, "show.json", ShowJson(""));
        service.AddShowFile(kShowId, "Spring.score", Pattern(300000));
        QVERIFY2(service.StartWithToken(kToken), service.Output().constData());
        ShowPackageInfo package = TestPackage();
        package.showFolder = local.path().toStdString();
        package.webServiceBase = service.BaseAddress();
        mivo::networking::ShowCredentials::WriteToken(package.showFolder, kToken);
        // Size and SHA-256 are given for each file, so the download is checked against them.
        mivo::networking::FileInfo show { "show.json", "SHOW", "1.0",
            static_cast<std::uint64_t>(ShowJson("").size()), Sha256Hex(ShowJson("")).toStdString() };
        mivo::networking::FileInfo score { "Spring.score", "SCORE", "1.0", 300000,
            Sha256Hex(Pattern(300000)).toStdString() };

        auto controller = Make();
        Observed observed(*controller);
        controller->Download(
            package, std::make_unique<DownloadPlan>(mivo::networking::GetDownloadPlan({ show, score })));
        // The whole show must arrive within 60 s. The returned package then carries the show's
        // name, and the score is on disk at its full 300000 bytes.
        QTRY_COMPARE_WITH_TIMEOUT(observed.completes, 1, 60000);
        QCOMPARE(observed.package.showName, std::string("Spring Show"));
        QVERIFY(fs::file_size(fs::path(local.path().toStdString()) / "Spring.score") == 300000);
        // The token must never appear in the service process's output.
        QVERIFY(service.Output().indexOf(kToken) == -1);
    }

    void destroyingMidDownloadReturnsAndLeavesNoPartialFile()
    {
        QTemporaryDir local;
        WebServiceProcess service;
        service.AddShowFile(kShowId, "Spring.score", Pattern(300000));
        // Started with --stall-after 1000, so the service sends a little of the score and then
        // hangs. The download can only end through the controller being destroyed.
        QVERIFY2(service.StartWithToken(kToken, { QStringLiteral("--stall-after"), QStringLiteral("1000") }),
            service.Output().constData());
        ShowPackageInfo package = TestPackage();
        package.showFolder = local.path().toStdString();
        package.webServiceBase = service.BaseAddress();
        mivo::networking::ShowCredentials::WriteToken(package.showFolder, kToken);
        // No hash is given; only the name and size are used for this plan.
        mivo::networking::FileInfo score { "Spring.score", "SCORE", "1.0", 300000, {} };

        auto controller = Make();
        Observed observed(*controller);
        QQuickWindow* window = WindowOf(*controller);
        controller->Download(
            package, std::make_unique<DownloadPlan>(mivo::networking::GetDownloadPlan({ score })));
        QTRY_COMPARE_WITH_TIMEOUT(window->property("downloadStatus").toString(),
            QStringLiteral("Downloading Spring.score (1 of 1)"), 60000);
        // Waits until the status names the score and a little longer, so destruction hits a
        // transfer already under way.
        QTest::qWait(100);
        QElapsedTimer timer;
        timer.start();
        controller.reset();
        QVERIFY(timer.elapsed() < 30000);
        QTest::qWait(50);
        QCOMPARE(observed.completes, 0);
        // Hidden entries are counted as well, so any leftover partial or temporary file would show
        // up next to credentials.json.
        QCOMPARE(QDir(local.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList({ QStringLiteral("credentials.json") }));
    }

    // A check the service keeps waiting: the window, hidden at first, shows
    // with the check's status; Cancel stops the check and completes once, with
    // nothing downloaded.
    void aCheckThatWaitsShowsTheWindowAndCancelCompletesAtOnce()
    {
        // With false as the fourth argument, the window starts hidden, as the next check expects.
        auto controller = std::make_unique<ShowDownloaderController>(engine.get(), nullptr, 7, false);
        Observed observed(*controller);
        QQuickWindow* window = WindowOf(*controller);
        QVERIFY(!window->isVisible());
        std::atomic<bool> downloaded { false };
        controller->SetDownloadFunction([&downloaded](const ShowAccount&, std::shared_ptr<DownloadCallbacks>,
                                            const std::atomic<bool>*, int, std::unique_ptr<DownloadPlan>) {
            downloaded = true;
            return ShowPackageInfo {};
        });
        std::atomic<bool> sawCancel { false };
        // The check blocks until cancelled and then returns a one-entry plan. That plan must still
        // not be downloaded, because Cancel came first.
        controller->CheckAndDownload(
            TestPackage(), [&sawCancel](const ShowAccount&, const std::atomic<bool>* cancel, int) {
                sawCancel = WaitForCancel(cancel);
                return DownloadPlan { DownloadPlanEntry {} };
            });
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(
            window->property("downloadStatus").toString(), QStringLiteral("Checking the show's files..."));
        // Cancel ends the check and completes exactly once, with the download function never
        // called.
        QVERIFY(QMetaObject::invokeMethod(window, "cancel"));
        QTRY_COMPARE(observed.completes, 1);
        QVERIFY(sawCancel);
        QVERIFY(!downloaded);
        QTRY_VERIFY(!window->isVisible());
    }

    // A check that finds files: the plan is told, then downloaded, and the
    // window shows for the download.
    void aCheckThatFindsFilesDownloadsThem()
    {
        auto controller = std::make_unique<ShowDownloaderController>(engine.get(), nullptr, 7, false);
        Observed observed(*controller);
        // QSignalSpy stores Checked's argument as a QVariant. Reading it back with
        // value<DownloadPlan> requires DownloadPlan to be a registered metatype.
        QSignalSpy checked(controller.get(), &ShowDownloaderController::Checked);
        std::atomic<std::size_t> planned { 0 };
        controller->SetDownloadFunction(
            [&planned](const ShowAccount&, std::shared_ptr<DownloadCallbacks>, const std::atomic<bool>*, int,
                std::unique_ptr<DownloadPlan> plan) {
                planned = plan->size();
                ShowPackageInfo done;
                done.id = kShowId;
                return done;
            });
        DownloadPlanEntry entry;
        entry.kind = "LOG";
        entry.logMajor = 3;
        controller->CheckAndDownload(
            TestPackage(), [entry](const ShowAccount&, const std::atomic<bool>*, int) {
                // Two identical LOG entries. Both the Checked plan and the plan handed to the
                // download function must have size 2.
                return DownloadPlan { entry, entry };
            });
        QTRY_COMPARE(observed.completes, 1);
        QCOMPARE(planned.load(), std::size_t(2));
        QCOMPARE(checked.count(), 1);
        QCOMPARE(checked.at(0).at(0).value<DownloadPlan>().size(), std::size_t(2));
        QTRY_VERIFY(WindowOf(*controller)->isVisible());
    }

    // A check with nothing to fetch, or one that fails (throws), completes with
    // the local files and downloads nothing.
    void aCheckWithNothingToFetchCompletes()
    {
        // The controller is made afresh for each pass. An empty plan and a throwing check must
        // both complete once without calling the download function.
        for (const bool fails : { false, true }) {
            auto controller = std::make_unique<ShowDownloaderController>(engine.get(), nullptr, 7, false);
            Observed observed(*controller);
            std::atomic<bool> downloaded { false };
            controller->SetDownloadFunction(
                [&downloaded](const ShowAccount&, std::shared_ptr<DownloadCallbacks>,
                    const std::atomic<bool>*, int, std::unique_ptr<DownloadPlan>) {
                    downloaded = true;
                    return ShowPackageInfo {};
                });
            controller->CheckAndDownload(
                TestPackage(), [fails](const ShowAccount&, const std::atomic<bool>*, int) {
                    if (fails) {
                        throw std::runtime_error("the check failed");
                    }
                    return DownloadPlan {};
                });
            QTRY_COMPARE(observed.completes, 1);
            QVERIFY(!downloaded);
        }
    }
};

// QTEST_MAIN provides the QGuiApplication that the windows need.
QTEST_MAIN(ShowDownloaderTest)
#include "tst_show_downloader.moc"
