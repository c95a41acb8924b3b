// The web service as a rehearsal team meets it when it misbehaves (the test
// web service stalls, dribbles, fails or hangs up on purpose): the window never
// waits on it, a Share that fails changes no saved version, and the window says
// what the service answered.
#include "ScenarioFlows.h"
#include "ScenarioProgram.h"
#include "ScenarioRig.h"

#include "ChangelogFileNames.h"
#include "ChangelogListModel.h"
#include "ChangelogManagerController.h"
#include "DialogController.h"
#include "EditToolController.h"
#include "Launcher.h"
#include "MusicalMainController.h"
#include "ShowDownloaderController.h"
#include "WebServiceProcess.h"

#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_player_core/Interface.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <filesystem>
#include <string>
#include <vector>

using scenario::Rig;
using scenario::RigOptions;
namespace fs = std::filesystem;

namespace {

// The demo show's id at the service.
const std::string kShows = "/shows/lantern-street-demo";

// The demo show naming `service` as its web service, copied into `where`.
RigOptions ServedBy(const WebServiceProcess& service, const QTemporaryDir& where)
{
    RigOptions options;
    const std::string base = service.BaseAddress();
    options.show = scenario::DemoShowWith(where.path().toStdString(),
        [&base](mivo_midi::ShowInfo& info, auto&) { info.webServiceBase = base; });
    return options;
}

// The demo show naming `service`, installed in a home folder of the flow's and
// not yet started: for a flow across sessions, or one of scenario::Program.
struct ServedInstall {
    explicit ServedInstall(const WebServiceProcess& service)
        : options(ServedBy(service, source))
    {
        options.home = home.path().toStdString();
        show = scenario::InstallShow(options);
    }

    QTemporaryDir home;
    QTemporaryDir source;
    RigOptions options;
    fs::path show;
};

QByteArray ReadBytes(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The service keeps the demo show's edits as version `version` (a show the
// service knows).
void KeepDemoEditsAs(WebServiceProcess& service, const std::string& version)
{
    const fs::path demo = qEnvironmentVariable("MIVO_DEMO_SHOW_DIR").toStdString();
    service.AddLog("lantern-street-demo", "Lantern Street-" + version + ".logdata",
        ReadBytes(demo / "Lantern Street-1.0.logdata"));
}

// Cuts bars 3 and 4 with the Cut window, as a user does: an edit to share.
bool CutTwoBars(Rig& rig)
{
    rig.SelectOnTimeline(rig.TickOf("3", 1), rig.TickOf("5", 1));
    if (!rig.Press(QStringLiteral("edit_cut"))) {
        return false;
    }
    const bool made
        = rig.Press(rig.Tool(QStringLiteral("CutTool"))->GetQmlObject(), QStringLiteral("okButton"));
    rig.Settle();
    return made && rig.Controller().HasUnsavedEdits();
}

// The line under the versions window's server list, while it shows one.
QString ServerListLine(mivo::qt::ChangelogManagerController& pastLogs)
{
    QObject* window = pastLogs.GetQmlObject();
    QObject* list = window == nullptr ? nullptr : window->findChild<QObject*>(QStringLiteral("serverList"));
    QObject* line = list == nullptr ? nullptr : list->findChild<QObject*>(QStringLiteral("statusText"));
    return line != nullptr && line->property("visible").toBool() ? line->property("text").toString()
                                                                 : QString();
}

mivo::qt::ChangelogManagerController* OpenPastLogs(Rig& rig)
{
    if (!rig.Trigger("viewPastLogsAction")) {
        return nullptr;
    }
    return qobject_cast<mivo::qt::ChangelogManagerController*>(rig.Created("ChangelogManager"));
}

} // namespace

// A start against a service that takes the file-list request and never
// answers, or sends the list a byte a second: the download window shows the
// check, and its Cancel opens the show from its local files at once, long
// before the client's own bound would end the wait.
SCENARIO_FLOW(aStartTheServiceKeepsWaitingShowsTheCheckWhoseCancelOpensTheShow)
{
    for (const char* mode : { "stall", "drip" }) {
        WebServiceProcess service;
        QVERIFY2(service.Start(WebServiceProcess::Misbehave(mode, "GET", kShows + "/files")),
            service.Output().constData());
        const ServedInstall installed(service);
        const fs::path& show = installed.show;
        const QByteArray song = ReadBytes(show / "songs" / "1.mid");

        QElapsedTimer started;
        started.start();
        scenario::Program program(installed.options.home);
        QVERIFY(program.MainWindow() == nullptr);
        mivo::qt::ShowDownloaderController* downloader = program.Launcher().GetShowDownloader();
        QVERIFY(downloader != nullptr);
        auto* window = qobject_cast<QWindow*>(downloader->GetQmlObject());
        QVERIFY(window != nullptr);
        QTRY_VERIFY2(window->isVisible(), mode);
        // Shown within half a second; the bound is a slow machine's.
        QVERIFY2(started.elapsed() < 10000, qPrintable(QString::number(started.elapsed())));
        QTRY_VERIFY(service.Output().contains("misbehaving"));
        QCOMPARE(
            window->property("downloadStatus").toString(), QStringLiteral("Checking the show's files..."));

        QElapsedTimer cancelled;
        cancelled.start();
        QVERIFY(scenario::PressIn(window, QStringLiteral("cancelButton")));
        QTRY_VERIFY_WITH_TIMEOUT(program.MainWindow() != nullptr, 20000);
        QVERIFY2(cancelled.elapsed() < 20000, qPrintable(QString::number(cancelled.elapsed())));
        QVERIFY(program.MainWindow()->GetPlayer() != nullptr);
        QCOMPARE(ReadBytes(show / "songs" / "1.mid"), song);
    }
}

// A service that lists files of the names the program writes itself (the
// team's learned MIDI commands, its output-path devices): the start takes
// none of them, says so in the window, and the team's files stay as they are.
SCENARIO_FLOW(aServiceListingTheProgramsOwnFilesLeavesTheTeamsAsTheyAre)
{
    WebServiceProcess service;
    service.AddShowFile("lantern-street-demo", "midicommands.json", QByteArray(R"({"sources": {}})"));
    service.AddShowFile(
        "lantern-street-demo", "outputpathdevices.json", QByteArray(R"({"outputpaths": []})"));
    QVERIFY2(service.Start(), service.Output().constData());
    const ServedInstall installed(service);
    const QByteArray commands = R"({"sources": {"Team Keys": {"1": [144, 0, 60]}}})";
    const QByteArray devices = R"({"outputpaths": [{"id": "a", "hwid": "plughw:CARD=USB,DEV=0"}]})";
    for (const auto& [name, bytes] :
        { std::pair { "midicommands.json", commands }, std::pair { "outputpathdevices.json", devices } }) {
        QFile file(QString::fromStdString((installed.show / name).string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    scenario::Program program(installed.options.home);
    QTRY_VERIFY_WITH_TIMEOUT(program.MainWindow() != nullptr, 20000);
    QVERIFY(service.Output().contains("GET " + kShows + "/files"));
    QVERIFY(!service.Output().contains("files/midicommands.json"));
    QCOMPARE(ReadBytes(installed.show / "midicommands.json"), commands);
    QCOMPARE(ReadBytes(installed.show / "outputpathdevices.json"), devices);
    mivo::qt::DialogController* notice = nullptr;
    QTRY_VERIFY((notice = program.MainWindow()->GetDialogController()) != nullptr);
    QCOMPARE(notice->GetQmlObject()->property("title").toString(), QStringLiteral("Show Files Not Taken"));
    // The window's text is escaped for its styled text.
    const QString text = notice->GetQmlObject()->property("text").toString();
    QVERIFY2(text.contains(QStringLiteral("&quot;midicommands.json&quot;")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("&quot;outputpathdevices.json&quot;")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("stay as they are")), qPrintable(text));
}

// A file list the service fails (it answers with an error, or hangs up): the
// show opens from its local files and the window says that its files could
// not be checked, and why.
SCENARIO_FLOW(aFileListThatFailsIsSaidAndTheShowOpensFromItsFiles)
{
    for (const char* mode : { "error", "close" }) {
        WebServiceProcess service;
        QVERIFY2(service.Start(WebServiceProcess::Misbehave(mode, "GET", kShows + "/files")),
            service.Output().constData());
        const ServedInstall installed(service);
        scenario::Program program(installed.options.home);
        QTRY_VERIFY_WITH_TIMEOUT(program.MainWindow() != nullptr, 40000);
        QVERIFY(program.MainWindow()->GetPlayer() != nullptr);
        mivo::qt::DialogController* notice = nullptr;
        QTRY_VERIFY((notice = program.MainWindow()->GetDialogController()) != nullptr);
        QCOMPARE(
            notice->GetQmlObject()->property("title").toString(), QStringLiteral("Show Files Not Checked"));
        const QString text = notice->GetQmlObject()->property("text").toString();
        QVERIFY2(
            text.startsWith(QStringLiteral("The show's files could not be checked with the web service. ")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("opens from the files on this computer")), qPrintable(text));
        if (std::string(mode) == "error") {
            QVERIFY2(text.contains(QStringLiteral("The service is having a bad day.")), qPrintable(text));
        }
    }
}

// A download that fails at once (the service answers the file with an error)
// says so in its error window, and the download window, due to show once the
// check has lasted a moment, stays away instead of covering that error; OK
// opens the show from its local files.
SCENARIO_FLOW(aDownloadThatFailsAtOnceLeavesItsErrorInFront)
{
    WebServiceProcess service;
    service.AddShowFile("lantern-street-demo", "1.mid", QByteArray("a newer song"));
    QVERIFY2(service.Start(WebServiceProcess::Misbehave("error", "GET", kShows + "/files/")),
        service.Output().constData());
    const ServedInstall installed(service);
    const QByteArray song = ReadBytes(installed.show / "songs" / "1.mid");

    scenario::Program program(installed.options.home);
    mivo::qt::ShowDownloaderController* downloader = program.Launcher().GetShowDownloader();
    QVERIFY(downloader != nullptr);
    auto* window = qobject_cast<QWindow*>(downloader->GetQmlObject());
    QVERIFY(window != nullptr);
    auto* error = window->findChild<QWindow*>(QStringLiteral("errorDialog"));
    QVERIFY(error != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 20000);
    // Past the moment the download window would have shown by itself.
    QTest::qWait(static_cast<int>(3 * mivo::qt::ShowDownloaderController::kCheckUnseenFor.count()));
    QVERIFY(error->isVisible());
    QVERIFY(!window->isVisible());

    QVERIFY(scenario::PressIn(error, QStringLiteral("okayButton")));
    QTRY_VERIFY_WITH_TIMEOUT(program.MainWindow() != nullptr, 20000);
    QCOMPARE(ReadBytes(installed.show / "songs" / "1.mid"), song);
}

// View Past Logs, Share and Download Latest Log against a service that never
// answers: each returns to the window at once, the window goes on answering
// (a song chosen loads), and the program quits at once with the request still
// waiting.
SCENARIO_FLOW(theWindowAnswersWhileTheServiceNeverDoes)
{
    WebServiceProcess service;
    QVERIFY2(service.Start(WebServiceProcess::Misbehave("stall", "GET", "/shows/")
                 + WebServiceProcess::Misbehave("stall", "POST", "/shows/")),
        service.Output().constData());
    QTemporaryDir source;
    const RigOptions options = ServedBy(service, source);

    struct Action {
        const char* name;
        std::function<bool(Rig&)> run;
    };
    const std::vector<Action> actions {
        { "View Past Logs", [](Rig& rig) { return OpenPastLogs(rig) != nullptr; } },
        { "Share", [](Rig& rig) { return CutTwoBars(rig) && rig.Press(QStringLiteral("edit_share")); } },
        { "Download Latest Log", [](Rig& rig) { return rig.Trigger("downloadLatestLogAction"); } },
    };
    for (const Action& action : actions) {
        QElapsedTimer quit;
        {
            Rig rig(options);
            const std::vector<std::string> versions = mivo_test::ChangelogFileNames(rig.ShowFolder());
            const int asked = service.Output().count("misbehaving");
            QElapsedTimer pressed;
            pressed.start();
            QVERIFY2(action.run(rig), action.name);
            // Back at once: the client's own bound is 30 s.
            QVERIFY2(pressed.elapsed() < 5000, action.name);
            QTRY_VERIFY2(service.Output().count("misbehaving") > asked, action.name);

            QVERIFY2(rig.ChooseSong(QStringLiteral("2A")), action.name);
            rig.Settle();
            QVERIFY2(pressed.elapsed() < 10000, action.name);
            QCOMPARE(rig.Player().GetCurrentSongNumber(), std::string("2A"));
            QVERIFY2(rig.ShownMessage() == nullptr, action.name);
            if (auto* pastLogs
                = qobject_cast<mivo::qt::ChangelogManagerController*>(rig.Created("ChangelogManager"))) {
                QCOMPARE(
                    ServerListLine(*pastLogs), QStringLiteral("Asking the web service for its versions..."));
                QTRY_VERIFY(pastLogs->GetLocalModel()->rowCount() > 0);
            }
            QCOMPARE(mivo_test::ChangelogFileNames(rig.ShowFolder()), versions);
            quit.start();
        }
        QVERIFY2(quit.elapsed() < 10000, action.name);
    }
}

// A Share whose upload the service fails (HTTP 500), hangs up on, or never
// answers before the program quits: the saved versions stay as they were, at
// the next start too, and Share still offers the edits while they are here.
SCENARIO_FLOW(aShareThatFailsLeavesTheSavedVersionsAsTheyWere)
{
    for (const char* mode : { "error", "close", "stall" }) {
        WebServiceProcess service;
        KeepDemoEditsAs(service, "1.0");
        QVERIFY2(service.Start(WebServiceProcess::Misbehave(mode, "POST", kShows + "/logs/")),
            service.Output().constData());
        const ServedInstall installed(service);
        const fs::path& show = installed.show;
        const std::vector<std::string> before = mivo_test::ChangelogFileNames(show);
        Rig rig(installed.options);
        const std::string version = rig.Player().GetLogVersion();
        QVERIFY2(CutTwoBars(rig), mode);
        QVERIFY(rig.Press(QStringLiteral("edit_share")));
        QTRY_VERIFY2(service.Output().contains("POST " + kShows), mode);
        if (std::string(mode) != "stall") {
            QTRY_VERIFY_WITH_TIMEOUT(rig.ShownMessage() != nullptr, 60000);
            QCOMPARE(
                rig.ShownMessage()->property("title").toString(), QStringLiteral("Save and Share Failed"));
            const QString text = rig.MessageText(QStringLiteral("Save and Share Failed"));
            QVERIFY2(text.contains(QStringLiteral("saved versions are as they were")), qPrintable(text));
            if (std::string(mode) == "error") {
                QVERIFY2(text.contains(QStringLiteral("server error: The service is having a bad day.")),
                    qPrintable(text));
            }
            QVERIFY(rig.Find(QStringLiteral("edit_share"))->isEnabled());
            QVERIFY(rig.Controller().HasUnsavedEdits());
        }
        QCOMPARE(mivo_test::ChangelogFileNames(show), before);
        rig.Restart();
        QCOMPARE(mivo_test::ChangelogFileNames(show), before);
        QCOMPARE(rig.Player().GetLogVersion(), version);
    }
}

// The service answers the version list with HTTP 500: the versions window says
// so under its server list, and Share says what the service answered.
SCENARIO_FLOW(aServerErrorIsSaidInTheWindow)
{
    WebServiceProcess service;
    QVERIFY2(service.Start(WebServiceProcess::Misbehave("error", "GET", kShows + "/logs")),
        service.Output().constData());
    QTemporaryDir source;
    Rig rig(ServedBy(service, source));
    const QString answered
        = QStringLiteral("The web service answered with a server error: The service is having a "
                         "bad day.");

    const QPointer<mivo::qt::ChangelogManagerController> pastLogs = OpenPastLogs(rig);
    QVERIFY(pastLogs != nullptr);
    QTRY_COMPARE(ServerListLine(*pastLogs),
        QStringLiteral("The web service's versions could not be listed. ") + answered);
    QCOMPARE(pastLogs->GetServerModel()->rowCount(), 0);
    QVERIFY(QMetaObject::invokeMethod(pastLogs->GetQmlObject(), "close"));
    rig.Settle();

    QVERIFY(CutTwoBars(rig));
    QVERIFY(rig.Press(QStringLiteral("edit_share")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.ShownMessage() != nullptr, 60000);
    QCOMPARE(rig.ShownMessage()->property("title").toString(), QStringLiteral("Server Error on Save"));
    QCOMPARE(rig.MessageText(QStringLiteral("Server Error on Save")),
        QStringLiteral("Failed to get current log on server. ") + answered);
}

// A link the service gives for a version that leads to another host, or climbs
// with "../", is not followed, and the window says so; nothing is written.
SCENARIO_FLOW(aLinkLeadingAwayIsNotFollowedAndSaid)
{
    for (const auto& [mode, why] :
        { std::pair { "elsewhere", "leads to another host" }, std::pair { "climb", "holds \"../\"" } }) {
        WebServiceProcess service;
        KeepDemoEditsAs(service, "4.0");
        QVERIFY2(service.Start(WebServiceProcess::Misbehave(mode, "GET", kShows + "/logs/4.0")),
            service.Output().constData());
        QTemporaryDir source;
        const RigOptions options = ServedBy(service, source);
        const std::vector<std::string> versions = mivo_test::ChangelogFileNames(options.show);
        Rig rig(options);

        const QPointer<mivo::qt::ChangelogManagerController> pastLogs = OpenPastLogs(rig);
        QVERIFY(pastLogs != nullptr);
        QTRY_COMPARE(pastLogs->GetServerModel()->rowCount(), 1);
        QObject* serverList = pastLogs->GetQmlObject()->findChild<QObject*>(QStringLiteral("serverList"));
        QVERIFY(serverList != nullptr);
        serverList->setProperty("index", 0); // clicked
        QVERIFY(QMetaObject::invokeMethod(serverList, "listHasFocus", Q_ARG(bool, false)));
        QVERIFY(rig.Press(pastLogs->GetQmlObject(), QStringLiteral("loadSelectedButton")));
        const QString said
            = QStringLiteral("Version 4.0 was not downloaded: the web service's link to it %1, so it "
                             "was not followed.")
                  .arg(QLatin1String(why));
        QTRY_COMPARE(ServerListLine(*pastLogs), said);
        QVERIFY(QMetaObject::invokeMethod(pastLogs->GetQmlObject(), "close"));
        rig.Settle();

        QVERIFY(rig.Trigger("downloadLatestLogAction"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ShownMessage() != nullptr, 60000);
        QCOMPARE(rig.ShownMessage()->property("title").toString(), QStringLiteral("Download Error"));
        QCOMPARE(rig.MessageText(QStringLiteral("Download Error")),
            QStringLiteral("Log failed to download. The web service's link to version 4.0 %1, so it was not "
                           "followed.")
                .arg(QLatin1String(why)));
        QVERIFY(!service.Output().contains("/content"));
        QCOMPARE(mivo_test::ChangelogFileNames(rig.ShowFolder()), versions);
    }
}
