// The launcher: the start-up check of the show's files against the test web
// service, the download of what is outdated, and the update notice's text.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

#include <mivo_networking_http/networking/ShowCredentials.h>
#include <mivo_player_core/Interface.h>

#include "AppLoopExit.h"
#include "BellwynPlayerFactory.h"
#include "EditController.h"
#include "EditModel.h"
#include "Launcher.h"
#include "MusicalMainController.h"
#include "NetworkingTestShow.h"
#include "ShowDownloaderController.h"
#include "ShowFolderLock.h"
#include "WebServiceProcess.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::networking::DownloadPlan;
using mivo::networking::DownloadPlanEntry;
using mivo::qt::Launcher;
using mivo::qt::MusicalMainController;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Message windows draw their own title.
bool VisibleWindowTitled(const QString& title)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->property("title").toString() == title) {
            return true;
        }
    }
    return false;
}

// This process's open TCP connections to a port of this machine (Linux: the
// sockets of /proc/self/fd found in /proc/net/tcp and tcp6).
int ConnectionsTo(int port)
{
    QSet<QString> sockets;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System)) {
        const QString target = QFile::symLinkTarget(fd.filePath());
        const qsizetype at = target.indexOf(QLatin1String("socket:["));
        if (at >= 0) {
            sockets.insert(target.mid(at + 8).chopped(1));
        }
    }
    const QString remote = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    int connections = 0;
    for (const QString& table : { QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6") }) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n').mid(1)) {
            const QStringList columns = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
            // remote address, state (01: established), ..., inode
            if (columns.size() > 9 && columns[2].endsWith(remote) && columns[3] == QLatin1String("01")
                && sockets.contains(columns[9])) {
                ++connections;
            }
        }
    }
    return connections;
}

constexpr int kStillRunning = 99;

// Runs `action` inside the application's event loop and returns the code the
// loop ended with: 0 when the action ended it, kStillRunning when nothing did
// within `waitMs`.
int LoopExitCodeAfter(const std::function<void()>& action, int waitMs = 300)
{
    return test_support::AppLoopExitCodeAfter(action, waitMs, kStillRunning);
}

QObject* VisibleWindowWithTitle(const QString& title)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->property("title").toString() == title) {
            return window;
        }
    }
    return nullptr;
}

DownloadPlanEntry Entry(const std::string& kind, int major = 0, int minor = 0)
{
    DownloadPlanEntry entry;
    entry.kind = kind;
    entry.logMajor = major;
    entry.logMinor = minor;
    return entry;
}

} // namespace

class LauncherTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<QQmlApplicationEngine> engine;

    QString DataFolder() const { return workDir->filePath(QStringLiteral("data/bellwyn")); }
    QString ShowFolder() const { return DataFolder() + QStringLiteral("/demo_show"); }

    // The demo show installed as the current show, naming `base` as its service.
    QByteArray InstallDemoShow(const std::string& base)
    {
        std::filesystem::create_directories(QFile::encodeName(DataFolder()).toStdString());
        std::filesystem::copy(MIVO_DEMO_SHOW_DIR, QFile::encodeName(ShowFolder()).toStdString(),
            std::filesystem::copy_options::recursive);
        WriteFile(DataFolder() + QStringLiteral("/current_show.json"), R"({"folder": "demo_show"})");
        QJsonObject show
            = QJsonDocument::fromJson(ReadFile(ShowFolder() + QStringLiteral("/show.json"))).object();
        show.insert(QStringLiteral("webServiceBase"), QString::fromStdString(base));
        const QByteArray showJson = QJsonDocument(show).toJson();
        WriteFile(ShowFolder() + QStringLiteral("/show.json"), showJson);
        return showJson;
    }

    // `song` served as the demo show's first song, and the show installed with
    // that song cut short, so that a start finds it outdated.
    bool ServeWithAnOutdatedSong(
        WebServiceProcess& service, const QByteArray& song, const QStringList& serviceArguments = {})
    {
        service.AddShowFile("lantern-street-demo", "1.mid", song);
        if (!service.StartWithToken(networking_test::kToken, serviceArguments)) {
            qWarning("%s", service.Output().constData());
            return false;
        }
        service.AddShowFile("lantern-street-demo", "show.json", InstallDemoShow(service.BaseAddress()));
        mivo::networking::ShowCredentials::WriteToken(ShowFolder().toStdString(), networking_test::kToken);
        return WriteFile(ShowFolder() + QStringLiteral("/songs/1.mid"), song.left(song.size() / 2));
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init()
    {
        workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(workDir->isValid());
        qputenv("XDG_DATA_HOME", workDir->filePath(QStringLiteral("data")).toLocal8Bit());
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void cleanup()
    {
        engine.reset();
        workDir.reset();
    }

    void updateSummaryNamesWhatWasUpdated_data()
    {
        QTest::addColumn<std::vector<DownloadPlanEntry>>("plan");
        QTest::addColumn<QString>("summary");
        QTest::newRow("log and score")
            << std::vector { Entry("LOG", 3, 2), Entry("SCORE") }
            << QStringLiteral("The event log has been updated to version 3.2 and the "
                              "show files have been repaired or updated to the latest "
                              "version.");
        QTest::newRow("two logs, the last wins") << std::vector { Entry("LOG", 3, 1),
            Entry("LOG", 3, 2) } << QStringLiteral("The event log has been updated to version 3.2.");
        QTest::newRow("lower-case log is a show file")
            << std::vector { Entry("log", 3, 2) }
            << QStringLiteral("The show files have been repaired or updated to the latest version.");
        QTest::newRow("version numbers in decimal")
            << std::vector { Entry("LOG", 10, 0) }
            << QStringLiteral("The event log has been updated to version 10.0.");
        QTest::newRow("nothing") << std::vector<DownloadPlanEntry> {} << QString();
    }

    void updateSummaryNamesWhatWasUpdated()
    {
        QFETCH(std::vector<DownloadPlanEntry>, plan);
        QFETCH(QString, summary);
        QCOMPARE(Launcher::BuildUpdateSummary(plan), summary);
    }

    // A show without a service address opens at once, without a download.
    void showWithoutServiceOpensAtOnce()
    {
        InstallDemoShow("");
        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QVERIFY(launcher.GetShowDownloader() == nullptr);
        QVERIFY(launcher.GetMainController() != nullptr);
        QVERIFY(launcher.GetUpdateSummary().isEmpty());
        QVERIFY(!VisibleWindowTitled(QStringLiteral("Files Were Updated")));
    }

    // Closing with nothing unsaved ends the program at once.
    void closingWithoutUnsavedEditsQuits()
    {
        InstallDemoShow("");
        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        MusicalMainController* main = launcher.GetMainController();
        QVERIFY(main != nullptr && !main->HasUnsavedEdits());
        QCOMPARE(LoopExitCodeAfter([main] { emit main->Closing(); }), 0);
        QVERIFY(launcher.GetSavePrompt() == nullptr);
    }

    // With unsaved edits the prompt asks; each answer does what it says.
    void closingWithUnsavedEditsAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("closeAfterSave");
        QTest::newRow("Cancel stays open") << QStringLiteral("negated()") << kStillRunning << false;
        QTest::newRow("Close Without Saving quits") << QStringLiteral("cancelled()") << 0 << true;
        // Quits once the main window's save completes (-1: decided by whether it did);
        // the save over, a later one closes nothing.
        QTest::newRow("Save and Close") << QStringLiteral("accepted()") << -1 << false;
    }

    void closingWithUnsavedEditsAsks()
    {
        QFETCH(QString, answer);
        QFETCH(int, exitCode);
        QFETCH(bool, closeAfterSave);
        InstallDemoShow("");
        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        MusicalMainController* main = launcher.GetMainController();
        QVERIFY(main != nullptr && main->GetEditController() != nullptr);
        main->GetEditController()->GetEditModel()->needsSave = true;
        QVERIFY(main->HasEditPermission());

        QCOMPARE(LoopExitCodeAfter([main] { emit main->Closing(); }), kStillRunning);
        QObject* prompt = VisibleWindowWithTitle(QStringLiteral("Unsaved Changes"));
        QVERIFY(prompt != nullptr);
        QCOMPARE(prompt->property("text").toString(),
            QStringLiteral("You have unsaved changes.  If you quit now, they will be lost forever."));
        QCOMPARE(prompt->property("acceptButtonText").toString(), QStringLiteral("Save and Close"));
        QCOMPARE(prompt->property("cancelButtonText").toString(), QStringLiteral("Close Without Saving"));
        QCOMPARE(prompt->property("negateButtonText").toString(), QStringLiteral("Cancel"));
        QVERIFY(launcher.IsCloseAfterSave());

        QCOMPARE(prompt->property("escToNegate").toBool(), true);

        QSignalSpy saves(main, &MusicalMainController::SaveCompleted);
        const QByteArray signal = answer.toLatin1();
        const int answered = LoopExitCodeAfter([prompt, &signal] {
            QMetaObject::invokeMethod(prompt, signal.left(signal.indexOf('(')).constData());
        });
        QCOMPARE(answered, exitCode >= 0 ? exitCode : (saves.isEmpty() ? kStillRunning : 0));
        QCOMPARE(launcher.IsCloseAfterSave(), closeAfterSave);
        // A completed save closes only while the prompt's "Save and Close" asked for it.
        QCOMPARE(
            LoopExitCodeAfter([main] { emit main->SaveCompleted(); }), closeAfterSave ? 0 : kStillRunning);
    }

    // A show another copy of the program has open: this copy downloads nothing,
    // opens no main window, says why and ends once that is read.
    void aShowOpenInAnotherCopyIsLeftAlone()
    {
        WebServiceProcess service;
        const QByteArray song = ReadFile(QStringLiteral(MIVO_DEMO_SHOW_DIR "/songs/1.mid"));
        QVERIFY(!song.isEmpty());
        QVERIFY(ServeWithAnOutdatedSong(service, song));
        const QString localSong = ShowFolder() + QStringLiteral("/songs/1.mid");
        const mivo::ShowFolderLock otherCopy(
            QFile::encodeName(ShowFolder()).toStdString(), QString(), QString());

        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QVERIFY(launcher.GetShowDownloader() == nullptr);
        QVERIFY(launcher.GetMainController() == nullptr);
        QObject* message = VisibleWindowWithTitle(QStringLiteral("Show Already Open"));
        QVERIFY(message != nullptr);
        QVERIFY2(message->property("text").toString().contains(QStringLiteral("another window of Bell|wyn")),
            qPrintable(message->property("text").toString()));
        QCOMPARE(LoopExitCodeAfter([message] { QMetaObject::invokeMethod(message, "acceptAndClose"); }), 0);
        QCOMPARE(ReadFile(localSong), song.left(song.size() / 2));
    }

    // An unreachable service does not block the start either.
    void unreachableServiceOpensTheLocalShow()
    {
        InstallDemoShow("http://127.0.0.1:9");
        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(launcher.GetMainController() != nullptr, 20000);
        QVERIFY(launcher.GetShowDownloader() == nullptr);
        QVERIFY(launcher.GetUpdateSummary().isEmpty());
    }

    // A service that takes the file-list request and never answers, or sends
    // the list a byte a second: the start shows the download window checking,
    // and its Cancel opens the show from its local files at once, long before
    // the client's own bound (30 s) would.
    void aServiceThatKeepsTheStartWaitingShowsTheCheckWithItsCancel_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("never answers") << QStringLiteral("stall");
        QTest::newRow("a byte a second") << QStringLiteral("drip");
    }

    void aServiceThatKeepsTheStartWaitingShowsTheCheckWithItsCancel()
    {
        QFETCH(QString, mode);
        WebServiceProcess service;
        service.AddShowFile("lantern-street-demo", "1.mid", QByteArray("a newer song"));
        QVERIFY2(service.StartWithToken(networking_test::kToken,
                     WebServiceProcess::Misbehave(
                         mode.toLatin1().constData(), "GET", "/shows/lantern-street-demo/files")),
            service.Output().constData());
        InstallDemoShow(service.BaseAddress());
        mivo::networking::ShowCredentials::WriteToken(ShowFolder().toStdString(), networking_test::kToken);
        const QString localSong = ShowFolder() + QStringLiteral("/songs/1.mid");
        const QByteArray song = ReadFile(localSong);

        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QVERIFY(launcher.GetMainController() == nullptr);
        mivo::qt::ShowDownloaderController* downloader = launcher.GetShowDownloader();
        QVERIFY(downloader != nullptr);
        auto* window = qobject_cast<QWindow*>(downloader->GetQmlObject());
        QVERIFY(window != nullptr);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("Downloading Show"));
        QCOMPARE(
            window->property("downloadStatus").toString(), QStringLiteral("Checking the show's files..."));
        QVERIFY(service.Output().contains("misbehaving"));

        QElapsedTimer cancelled;
        cancelled.start();
        QMetaObject::invokeMethod(window, "cancel");
        QTRY_VERIFY_WITH_TIMEOUT(launcher.GetMainController() != nullptr, 20000);
        QVERIFY2(cancelled.elapsed() < 20000, qPrintable(QString::number(cancelled.elapsed())));
        QVERIFY(launcher.GetShowDownloader() == nullptr);
        QCOMPARE(ReadFile(localSong), song);
        QVERIFY(launcher.GetUpdateSummary().isEmpty());
    }

    // One song file is outdated: it is downloaded, then the show opens.
    void outdatedFileIsDownloadedAndTheShowOpens()
    {
        WebServiceProcess service;
        const QByteArray song = ReadFile(QStringLiteral(MIVO_DEMO_SHOW_DIR "/songs/1.mid"));
        QVERIFY(!song.isEmpty());
        QVERIFY(ServeWithAnOutdatedSong(service, song));
        const QString localSong = ShowFolder() + QStringLiteral("/songs/1.mid");

        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QVERIFY(launcher.GetShowDownloader() != nullptr);
        QVERIFY(launcher.GetMainController() == nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(launcher.GetUpdateSummary(),
            QStringLiteral("The show files have been repaired or updated to the latest version."), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(launcher.GetMainController() != nullptr, 60000);
        QVERIFY(launcher.GetShowDownloader() == nullptr);
        QCOMPARE(ReadFile(localSong), song);
        QTRY_VERIFY(VisibleWindowTitled(QStringLiteral("Files Were Updated")));
        QVERIFY(service.Output().indexOf(networking_test::kToken) == -1);
    }

    void aDownloadedVersionNamesTheUnsharedVersionItPassesOver_data()
    {
        QTest::addColumn<bool>("unshared");
        QTest::newRow("1.1 saved here") << true;
        QTest::newRow("1.0 only") << false;
    }

    // The service's newer version comes in at a start while this computer
    // holds a version saved and never shared (a minor version below it): it
    // opens, and the notice says that the version saved here is not part of it.
    void aDownloadedVersionNamesTheUnsharedVersionItPassesOver()
    {
        QFETCH(bool, unshared);
        WebServiceProcess service;
        const QByteArray log = ReadFile(QStringLiteral(MIVO_DEMO_SHOW_DIR "/Lantern Street-1.0.logdata"));
        QVERIFY(!log.isEmpty());
        service.AddShowFile("lantern-street-demo", "Lantern Street-2.0.logdata", log);
        QVERIFY2(service.StartWithToken(networking_test::kToken), service.Output().constData());
        service.AddShowFile("lantern-street-demo", "show.json", InstallDemoShow(service.BaseAddress()));
        mivo::networking::ShowCredentials::WriteToken(ShowFolder().toStdString(), networking_test::kToken);
        if (unshared) {
            QVERIFY(WriteFile(ShowFolder() + QStringLiteral("/Lantern Street-1.1.logdata"), log));
        }

        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(launcher.GetMainController() != nullptr, 60000);
        QCOMPARE(launcher.GetMainController()->GetPlayer()->GetChangelogFilename(),
            std::string("Lantern Street-2.0.logdata"));
        const QString updated = QStringLiteral("The event log has been updated to version 2.0.");
        QCOMPARE(launcher.GetUpdateSummary(),
            unshared ? updated
                    + QStringLiteral("\n\nVersion 1.1, saved on this computer and not shared, is not part of "
                                     "version 2.0: View Past Logs lists it.")
                     : updated);
    }

    // The download window closed while its worker is half way through a file:
    // the show is read only once the worker has stopped (its unfinished copy gone).
    void closingTheDownloadWindowStopsTheWorkerFirst()
    {
        WebServiceProcess service;
        const QByteArray song = ReadFile(QStringLiteral(MIVO_DEMO_SHOW_DIR "/songs/1.mid"));
        QVERIFY(song.size() > 64);
        QVERIFY(ServeWithAnOutdatedSong(
            service, song, { QStringLiteral("--stall-after"), QStringLiteral("64") }));
        const int servicePort = QUrl(QString::fromStdString(service.BaseAddress())).port();
        QVERIFY(servicePort > 0);

        // What the main window found when it read the show: whether the download
        // was still going on (its connection to the service still open).
        class WatchingProduct : public mivo::qt::BellwynPlayerFactory {
        public:
            int servicePort = 0;
            int downloadsGoingOn = -1;
            std::unique_ptr<Interface> createInterface(
                const QString& showFolder, std::shared_ptr<mivo::PlayerOscCallback> oscCallback) override
            {
                downloadsGoingOn = ConnectionsTo(servicePort);
                return BellwynPlayerFactory::createInterface(showFolder, std::move(oscCallback));
            }
        };
        auto product = std::make_unique<WatchingProduct>();
        product->servicePort = servicePort;
        WatchingProduct* watching = product.get();

        Launcher launcher(engine.get(), std::move(product), nullptr);
        QVERIFY(launcher.GetShowDownloader() != nullptr);
        // The service has sent the first bytes of the file and waits (the file
        // list was asked for on a connection of its own before).
        QTRY_VERIFY_WITH_TIMEOUT(
            service.Output().contains("GET /shows/lantern-street-demo/files/1.mid"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(ConnectionsTo(servicePort) > 0, 20000);
        emit launcher.GetShowDownloader()->Closing();
        // (The show itself then fails: its song file is the cut one it was.)
        QTRY_VERIFY_WITH_TIMEOUT(watching->downloadsGoingOn >= 0, 60000);
        QCOMPARE(watching->downloadsGoingOn, 0);
    }

    // Cancel in the download window: the show opens from its files as they
    // were, and nothing claims they were updated.
    void cancelledDownloadSaysNothingWasUpdated()
    {
        // The service has another first song than the show's (the second one).
        WebServiceProcess service;
        const QByteArray song = ReadFile(QStringLiteral(MIVO_DEMO_SHOW_DIR "/songs/1.mid"));
        const QByteArray other = ReadFile(QStringLiteral(MIVO_DEMO_SHOW_DIR "/songs/2.mid"));
        QVERIFY(other.size() > 64 && other != song);
        service.AddShowFile("lantern-street-demo", "1.mid", other);
        QVERIFY2(service.StartWithToken(
                     networking_test::kToken, { QStringLiteral("--stall-after"), QStringLiteral("64") }),
            service.Output().constData());
        service.AddShowFile("lantern-street-demo", "show.json", InstallDemoShow(service.BaseAddress()));
        mivo::networking::ShowCredentials::WriteToken(ShowFolder().toStdString(), networking_test::kToken);
        const int servicePort = QUrl(QString::fromStdString(service.BaseAddress())).port();

        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QVERIFY(launcher.GetShowDownloader() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(
            service.Output().contains("GET /shows/lantern-street-demo/files/1.mid"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(ConnectionsTo(servicePort) > 0, 20000);
        QVERIFY(!launcher.GetUpdateSummary().isEmpty());
        QMetaObject::invokeMethod(launcher.GetShowDownloader()->GetQmlObject(), "cancel");
        QTRY_VERIFY_WITH_TIMEOUT(launcher.GetMainController() != nullptr, 60000);
        QVERIFY(launcher.GetUpdateSummary().isEmpty());
        QVERIFY(!VisibleWindowTitled(QStringLiteral("Files Were Updated")));
        QCOMPARE(ReadFile(ShowFolder() + QStringLiteral("/songs/1.mid")), song);
    }

    // The show fails to open after the download: the failure stops at the
    // launcher's slot and is shown; the event loop goes on without a main window.
    void showThatFailsAfterTheDownloadIsReportedNotThrown()
    {
        WebServiceProcess service;
        service.AddShowFile("lantern-street-demo", "1.mid", QByteArray("MThd but nothing more"));
        QVERIFY2(service.StartWithToken(networking_test::kToken), service.Output().constData());
        const QByteArray showJson = InstallDemoShow(service.BaseAddress());
        service.AddShowFile("lantern-street-demo", "show.json", showJson);
        mivo::networking::ShowCredentials::WriteToken(ShowFolder().toStdString(), networking_test::kToken);

        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QVERIFY(launcher.GetShowDownloader() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(launcher.GetMessageDialog() != nullptr, 60000);
        QVERIFY(launcher.GetMainController() == nullptr);
        QObject* dialog = VisibleWindowWithTitle(QStringLiteral("Error"));
        QVERIFY(dialog != nullptr);
        QVERIFY2(dialog->property("text").toString().contains(QStringLiteral("1.mid")),
            qPrintable(dialog->property("text").toString()));
    }
};

QTEST_MAIN(LauncherTest)
#include "tst_launcher.moc"
