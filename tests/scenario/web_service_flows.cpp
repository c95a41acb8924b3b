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
#include "FileSystemFaults.h"
#include "InputDialogController.h"
#include "Launcher.h"
#include "MusicalMainController.h"
#include "OtherCopy.h"
#include "ShowDownloaderController.h"
#include "WebServiceProcess.h"

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_player_core/Interface.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <algorithm>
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

// The demo show's changelog, the team's version 1.0.
const char* const kDemoLog = "Lantern Street-1.0.logdata";

// Whether the changelog the window plays holds a Cut starting at `tick`.
bool HasCutAt(Rig& rig, unsigned tick)
{
    for (const auto& event : rig.Player().GetChangeLogPanelEvents()) {
        if (event->code() == 'B' && event->start() == tick) {
            return true;
        }
    }
    return false;
}

// Adds a marker named `name` at the song's first bar with the Marker window,
// as a user does; true once the window holds it unsaved.
bool AddMarker(Rig& rig, const QString& name)
{
    if (!rig.Press(QStringLiteral("edit_marker"))) {
        return false;
    }
    mivo::qt::EditToolController* tool = rig.Tool(QStringLiteral("MarkerTool"));
    if (tool == nullptr) {
        return false;
    }
    tool->GetQmlObject()->setProperty("strValue", name); // typed in
    const bool made = rig.Press(tool->GetQmlObject(), QStringLiteral("okButton"));
    rig.Settle();
    return made && rig.Controller().HasUnsavedEdits();
}

bool HasMarker(Rig& rig, const QString& name)
{
    return rig.ListColumn("markerListModel", "name").contains(name);
}

// The window's line on the Share under way.
QString ShareLine(Rig& rig)
{
    QQuickItem* line = rig.Find(QStringLiteral("shareStatusText"));
    return line == nullptr ? QString() : line->property("text").toString();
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

// A service whose file list has a version this computer holds with other
// edits (never shared, say): the start takes none of it, the window says so
// once it opens, and the team's file stays as it is.
SCENARIO_FLOW(aListedVersionHeldHereOtherwiseIsNotTakenAndSaid)
{
    WebServiceProcess service;
    const fs::path demo = qEnvironmentVariable("MIVO_DEMO_SHOW_DIR").toStdString();
    service.AddShowFile("lantern-street-demo", kDemoLog, ReadBytes(demo / kDemoLog) + "\n");
    QVERIFY2(service.Start(), service.Output().constData());
    const ServedInstall installed(service);
    const QByteArray teams = ReadBytes(installed.show / kDemoLog);

    scenario::Program program(installed.options.home);
    QTRY_VERIFY_WITH_TIMEOUT(program.MainWindow() != nullptr, 20000);
    QVERIFY(service.Output().contains("GET " + kShows + "/files"));
    QCOMPARE(ReadBytes(installed.show / kDemoLog), teams);
    mivo::qt::DialogController* notice = nullptr;
    QTRY_VERIFY((notice = program.MainWindow()->GetDialogController()) != nullptr);
    QCOMPARE(notice->GetQmlObject()->property("title").toString(), QStringLiteral("Show Files Not Taken"));
    // The window's text is escaped for its styled text.
    QCOMPARE(notice->GetQmlObject()->property("text").toString(),
        QStringLiteral("The web service's version 1.0 was not taken: this computer's version 1.0 "
                       "(&quot;Lantern Street-1.0.logdata&quot;) holds other edits and is kept."));
    QCOMPARE(program.MainWindow()->GetPlayer()->GetLogVersion(), std::string("1.0"));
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
        // The version it keeps in the show folder at once.
        std::string keeps;
    };
    const std::vector<Action> actions {
        { "View Past Logs", [](Rig& rig) { return OpenPastLogs(rig) != nullptr; }, {} },
        { "Share", [](Rig& rig) { return CutTwoBars(rig) && rig.Press(QStringLiteral("edit_share")); },
            "Lantern Street-1.1.logdata" },
        { "Download Latest Log", [](Rig& rig) { return rig.Trigger("downloadLatestLogAction"); }, {} },
    };
    for (const Action& action : actions) {
        QElapsedTimer quit;
        {
            Rig rig(options);
            std::vector<std::string> versions = mivo_test::ChangelogFileNames(rig.ShowFolder());
            const int asked = service.Output().count("misbehaving");
            QElapsedTimer pressed;
            pressed.start();
            QVERIFY2(action.run(rig), action.name);
            if (!action.keeps.empty()) {
                versions.push_back(action.keeps);
                std::sort(versions.begin(), versions.end());
            }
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
// answers before the program quits: the earlier versions stay as they were,
// the edits are kept as the version that was sent (and, once its failure is
// known, as the version after it, not shared), Share still offers them, and
// the next start opens them.
SCENARIO_FLOW(aShareThatFailsKeepsTheEditsAsTheVersionItSent)
{
    for (const char* mode : { "error", "close", "stall" }) {
        WebServiceProcess service;
        KeepDemoEditsAs(service, "1.0");
        QVERIFY2(service.Start(WebServiceProcess::Misbehave(mode, "POST", kShows + "/logs/")),
            service.Output().constData());
        const ServedInstall installed(service);
        const fs::path& show = installed.show;
        const std::string before = scenario::ReadBytes(show / kDemoLog);
        Rig rig(installed.options);
        QVERIFY2(CutTwoBars(rig), mode);
        const unsigned cut = rig.TickOf("3", 1);
        QVERIFY(rig.Press(QStringLiteral("edit_share")));
        QTRY_VERIFY2(service.Output().contains("POST " + kShows + "/logs/2.0"), mode);
        if (std::string(mode) != "stall") {
            QTRY_VERIFY_WITH_TIMEOUT(rig.ShownMessage() != nullptr, 60000);
            QCOMPARE(rig.ShownMessage()->property("title").toString(), QStringLiteral("Share Failed"));
            const QString text = rig.MessageText(QStringLiteral("Share Failed"));
            QVERIFY2(
                text.endsWith(QStringLiteral(
                    "Your edits are saved on this computer as version 2.1, and Share still offers them.")),
                qPrintable(text));
            QCOMPARE(
                text.contains(QStringLiteral("Upload returned an error.")), std::string(mode) == "error");
            if (std::string(mode) == "error") {
                QVERIFY2(text.contains(
                             QStringLiteral("server error (HTTP 500): The service is having a bad day.")),
                    qPrintable(text));
            }
            QVERIFY(rig.Find(QStringLiteral("edit_share"))->isEnabled());
            QVERIFY(!rig.Find(QStringLiteral("edit_save"))->isEnabled());
        }
        QCOMPARE(scenario::ReadBytes(show / kDemoLog), before);
        rig.Restart();
        QCOMPARE(scenario::ReadBytes(show / kDemoLog), before);
        const bool known = std::string(mode) != "stall";
        QCOMPARE(rig.Player().GetLogVersion(), std::string(known ? "2.1" : "2.0"));
        QVERIFY2(HasCutAt(rig, cut), mode);
        // A failure the program lived to see leaves edits a start offers to
        // share; one it did not, a version the service's list lacks.
        QTRY_VERIFY2(rig.Find(QStringLiteral("edit_share"))->isEnabled(), mode);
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
        = QStringLiteral("The web service answered with a server error (HTTP 500): The service is having a "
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
        QStringLiteral("Failed to get current log on server. ") + answered
            + QStringLiteral(
                " Your edits are saved on this computer as version 1.1, and Share still offers them."));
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

// Edit A, Share against a service that stores the upload at once and answers
// after 8 s, edit B and Ctrl+S while it waits: the window says what is sent,
// the save goes in after the shared version, and the next start opens a
// version that holds A and B.
SCENARIO_FLOW(editsSavedWhileAShareWaitsOpenAtTheNextStart)
{
    WebServiceProcess service;
    KeepDemoEditsAs(service, "1.0");
    QVERIFY2(service.Start(WebServiceProcess::Misbehave("late=8", "POST", kShows + "/logs/")),
        service.Output().constData());
    const ServedInstall installed(service);
    Rig rig(installed.options);
    QVERIFY(CutTwoBars(rig)); // A
    const unsigned cut = rig.TickOf("3", 1);
    QVERIFY(rig.Press(QStringLiteral("edit_share")));
    QTRY_VERIFY(service.Output().contains("misbehaving"));
    QCOMPARE(ShareLine(rig), QStringLiteral("Sharing: sending version 2.0 to the web service..."));
    QVERIFY(rig.Find(QStringLiteral("cancelShareButton")) != nullptr);
    // Saved at the press: nothing to save until the next edit.
    QVERIFY(!rig.Find(QStringLiteral("edit_save"))->isEnabled());

    QVERIFY(AddMarker(rig, QStringLiteral("Cue B"))); // B
    QVERIFY(rig.Find(QStringLiteral("edit_save"))->isEnabled());
    QVERIFY(rig.ActivateWindow());
    rig.PressKey(Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(!rig.Controller().HasUnsavedEdits());
    QCOMPARE(rig.Player().GetLogVersion(), std::string("2.1"));
    QVERIFY(!rig.Find(QStringLiteral("edit_save"))->isEnabled());
    QVERIFY(rig.Controller().IsSharing());
    QTRY_VERIFY(rig.ShownMessage() != nullptr);
    QCOMPARE(rig.ShownMessage()->property("title").toString(), QStringLiteral("Save Complete"));
    QVERIFY(rig.Press(rig.ShownMessage(), QStringLiteral("okayButton")));

    QTRY_VERIFY_WITH_TIMEOUT(rig.MessageTitles().contains(QStringLiteral("Share Complete")), 60000);
    QCOMPARE(ShareLine(rig), QString());
    // B is saved, not shared: Share offers it.
    QVERIFY(rig.Find(QStringLiteral("edit_share"))->isEnabled());
    rig.Restart();
    QCOMPARE(rig.Player().GetLogVersion(), std::string("2.1"));
    QVERIFY(HasCutAt(rig, cut));
    QVERIFY(HasMarker(rig, QStringLiteral("Cue B")));
}

// A Share against a service that lists no versions: the team's local 1.0
// stays byte for byte, the edits go up as 2.0, and the file sent is the one
// kept here.
SCENARIO_FLOW(aShareAgainstAnEmptyListLeavesTheLocalVersionAsItWas)
{
    WebServiceProcess service;
    service.AddShow("lantern-street-demo");
    QVERIFY2(service.Start(), service.Output().constData());
    const ServedInstall installed(service);
    const std::string before = scenario::ReadBytes(installed.show / kDemoLog);
    Rig rig(installed.options);
    QVERIFY(CutTwoBars(rig));
    QVERIFY(rig.Press(QStringLiteral("edit_share")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.MessageTitles().contains(QStringLiteral("Share Complete")), 60000);
    QVERIFY(service.Output().contains("POST " + kShows + "/logs/2.0"));
    QCOMPARE(scenario::ReadBytes(installed.show / kDemoLog), before);
    const fs::path shared = installed.show / "Lantern Street-2.0.logdata";
    QCOMPARE(scenario::ReadBytes(shared),
        scenario::ReadBytes(
            fs::path(service.ShowFolder("lantern-street-demo").toStdString()) / "logs" / shared.filename()));
}

// The team's version made private (0600) by its owner: every version a Share
// writes from it is private too: the save at the press, the shared version
// (made from the edits of the press, as the user edits on while the service
// lists its versions), the one that keeps them once the upload has failed, and
// the save after that.
SCENARIO_FLOW(aShareOfAPrivateVersionWritesOnlyPrivateVersions)
{
    WebServiceProcess service;
    KeepDemoEditsAs(service, "1.0");
    QVERIFY2(service.Start(WebServiceProcess::Misbehave("late=2", "GET", kShows + "/logs")
                 + WebServiceProcess::Misbehave("error", "POST", kShows + "/logs/")),
        service.Output().constData());
    const ServedInstall installed(service);
    constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(installed.show / kDemoLog, kPrivate);
    Rig rig(installed.options);
    QVERIFY(CutTwoBars(rig));
    QVERIFY(rig.Press(QStringLiteral("edit_share")));
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.1"));
    QVERIFY(AddMarker(rig, QStringLiteral("Cue B"))); // while the service lists
    QTRY_VERIFY_WITH_TIMEOUT(rig.MessageTitles().contains(QStringLiteral("Share Failed")), 60000);
    QVERIFY(service.Output().contains("POST " + kShows + "/logs/2.0"));
    QVERIFY(rig.Press(QStringLiteral("edit_save")));
    rig.Settle();
    QCOMPARE(rig.Player().GetLogVersion(), std::string("2.2"));
    for (const char* version : { "1.1", "2.0", "2.1", "2.2" }) {
        const fs::path file = installed.show / ("Lantern Street-" + std::string(version) + ".logdata");
        QVERIFY2(fs::exists(file), version);
        QVERIFY2((fs::status(file).permissions() & fs::perms::all) == kPrivate, version);
    }
    QVERIFY(HasMarker(rig, QStringLiteral("Cue B")));
}

// The window at its narrowest while a Share waits for the service's versions
// and a Save waits for it: the line on the Share reads whole, covers no button
// and leaves its Cancel free, and it stays in view on the Score tab.
SCENARIO_FLOW(theShareLineReadsWholeAtTheNarrowestWindowAndOnTheScoreTab)
{
    WebServiceProcess service;
    KeepDemoEditsAs(service, "1.0");
    QVERIFY2(service.Start(WebServiceProcess::Misbehave("stall", "GET", kShows + "/logs")),
        service.Output().constData());
    const ServedInstall installed(service);
    Rig rig(installed.options);
    auto* window = qobject_cast<QQuickWindow*>(rig.Window());
    QVERIFY(window != nullptr);
    window->resize(window->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(window->width(), window->minimumWidth());
    QVERIFY(CutTwoBars(rig));
    QVERIFY(rig.Press(QStringLiteral("edit_share")));
    QTRY_VERIFY(service.Output().contains("misbehaving"));
    QVERIFY(AddMarker(rig, QStringLiteral("Cue B")));
    QVERIFY(rig.Press(QStringLiteral("edit_save")));
    const QString said = QStringLiteral("Sharing: asking the web service for its versions... Save follows.");
    QCOMPARE(ShareLine(rig), said);

    const auto sceneRect = [](const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const QRectF inWindow(0, 0, window->width(), window->height());
    QObject* modes = rig.Window()->findChild<QObject*>(QStringLiteral("modeStack"));
    QVERIFY(modes != nullptr);
    for (const auto& [tab, index] : { std::pair { "musicEditTab", 0 }, std::pair { "scoreTab", 1 } }) {
        QQuickItem* tabButton = rig.Find(QLatin1String(tab));
        QVERIFY2(tabButton != nullptr, tab);
        QTest::mouseClick(
            window, Qt::LeftButton, {}, tabButton->mapToScene(QPointF(tabButton->width() / 2, 10)).toPoint());
        QTRY_COMPARE(modes->property("currentIndex").toInt(), index);
        QQuickItem* line = rig.Find(QStringLiteral("shareStatusText"));
        QQuickItem* cancel = rig.Find(QStringLiteral("cancelShareButton"));
        QVERIFY2(line != nullptr && cancel != nullptr, tab);
        QCOMPARE(line->property("text").toString(), said);
        QVERIFY2(!line->property("truncated").toBool(), tab);
        const QRectF lineRect = sceneRect(line);
        const QRectF cancelRect = sceneRect(cancel);
        QVERIFY2(lineRect.width() >= line->implicitWidth() - 0.5, tab);
        QVERIFY2(inWindow.contains(lineRect) && inWindow.contains(cancelRect), tab);
        QVERIFY2(!lineRect.intersects(cancelRect), tab);
        for (QQuickItem* item : scenario::SceneItems(window->contentItem())) {
            const bool button = item->objectName().startsWith(QLatin1String("edit_"))
                || item->objectName() == QLatin1String("undo") || item->objectName() == QLatin1String("redo");
            if (button && item->isVisible()) {
                QVERIFY2(!sceneRect(item).intersects(lineRect), qPrintable(item->objectName()));
                QVERIFY2(!sceneRect(item).intersects(cancelRect), qPrintable(item->objectName()));
            }
        }
    }
    QVERIFY(rig.Press(QStringLiteral("cancelShareButton")));
    QTRY_VERIFY(!rig.Controller().IsSharing());
}

// In another copy: an edit, then Share against a service that never answers
// the upload; ready once the upload is on its way.
SCENARIO_STAGE(shareAnEditWhileTheUploadStalls)
{
    Rig rig(scenario::StageRigOptions());
    STAGE_CHECK(CutTwoBars(rig));
    STAGE_CHECK(rig.Press(QStringLiteral("edit_share")));
    QElapsedTimer waited;
    waited.start();
    while (!ShareLine(rig).startsWith(QStringLiteral("Sharing: sending")) && waited.elapsed() < 60000) {
        QTest::qWait(20);
    }
    STAGE_CHECK(ShareLine(rig) == QStringLiteral("Sharing: sending version 2.0 to the web service..."));
    scenario::StageReady();
}

// The program is killed (kill -9) while its Share's upload stalls: the next
// start opens the edits, from the show folder.
SCENARIO_FLOW(aShareKilledWhileItsUploadStallsLeavesTheEditsForTheNextStart)
{
    WebServiceProcess service;
    KeepDemoEditsAs(service, "1.0");
    QVERIFY2(service.Start(WebServiceProcess::Misbehave("stall", "POST", kShows + "/logs/")),
        service.Output().constData());
    const ServedInstall installed(service);
    {
        scenario::OtherCopy copy("shareAnEditWhileTheUploadStalls", installed.options.home);
        QVERIFY2(copy.WaitReady(), qPrintable(copy.Output()));
        QTRY_VERIFY(service.Output().contains("misbehaving"));
        copy.Kill();
    }
    Rig rig(installed.options);
    QCOMPARE(rig.Player().GetLogVersion(), std::string("2.0"));
    QVERIFY(HasCutAt(rig, rig.TickOf("3", 1)));
    // The service never took 2.0: once its list says so, Share offers it.
    QTRY_VERIFY(rig.Find(QStringLiteral("edit_share"))->isEnabled());
}

// A start on a major version, which reads as shared: Share offers it where the
// service's list lacks it (its Share may never have reached the service), and
// not where the service holds it, nor where a newer version could not be read
// (Share refuses to send one below it).
SCENARIO_FLOW(aStartOffersToShareAMajorVersionOnlyWhereTheServiceLacksIt)
{
    struct Case {
        const char* what;
        bool held;
        bool newerUnread;
        bool offered;
    };
    const Case cases[] = {
        { "held", true, false, false },
        { "lacked", false, false, true },
        { "lacked, 1.1 unread", false, true, false },
    };
    for (const Case& c : cases) {
        if (c.newerUnread && !fs_faults::Loaded()) {
            qInfo() << "skipped without the file system fault library:" << c.what;
            continue;
        }
        WebServiceProcess service;
        service.AddShow("lantern-street-demo");
        if (c.held) {
            KeepDemoEditsAs(service, "1.0");
        }
        QVERIFY2(service.Start(), service.Output().constData());
        const ServedInstall installed(service);
        const char* const newer = "Lantern Street-1.1.logdata";
        if (c.newerUnread) {
            fs::copy_file(installed.show / kDemoLog, installed.show / newer);
            fs_faults::FailReadsOf(newer, 0);
        }
        const auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
        Rig rig(installed.options);
        QCOMPARE(rig.Player().GetLogVersion(), std::string("1.0"));
        QTRY_VERIFY2(service.Output().contains("GET " + kShows + "/logs") || c.newerUnread, c.what);
        if (c.offered) {
            QTRY_VERIFY2(rig.Find(QStringLiteral("edit_share"))->isEnabled(), c.what);
        } else {
            QTest::qWait(500);
            rig.Settle();
            QVERIFY2(!rig.Find(QStringLiteral("edit_share"))->isEnabled(), c.what);
        }
        QVERIFY2(!rig.Find(QStringLiteral("edit_save"))->isEnabled(), c.what);
    }
}

// Closing the window while a Share waits for the service asks what to do, not
// whether to save: "Keep Locally" stops the Share, saves what was edited since
// and closes; "Wait for Share" closes once the service has answered, after
// saving what was edited since. Either way the next start opens every edit.
SCENARIO_FLOW(closingDuringAShareAsksToWaitOrKeepTheEditsHere)
{
    for (const char* answer : { "Keep Locally", "Wait for Share" }) {
        const bool wait = std::string(answer) == "Wait for Share";
        WebServiceProcess service;
        KeepDemoEditsAs(service, "1.0");
        QVERIFY2(
            service.Start(WebServiceProcess::Misbehave(wait ? "late=3" : "stall", "POST", kShows + "/logs/")),
            service.Output().constData());
        const ServedInstall installed(service);
        {
            scenario::Program program(installed.options.home);
            QTRY_VERIFY_WITH_TIMEOUT(program.MainWindow() != nullptr, 20000);
            mivo::qt::MusicalMainController* main = program.MainWindow();
            QSignalSpy created(main, &mivo::qt::MusicalMainController::controllerCreated);
            QObject* window = main->GetQmlObject();
            const auto mark = [&](const QString& name) {
                QVERIFY(scenario::PressIn(window, QStringLiteral("edit_marker")));
                QObject* tool = nullptr;
                for (auto it = created.crbegin(); it != created.crend() && tool == nullptr; ++it) {
                    if (it->at(0).toString() == QLatin1String("MarkerTool")) {
                        tool = qobject_cast<mivo::qt::EditToolController*>(it->at(1).value<QObject*>())
                                   ->GetQmlObject();
                    }
                }
                QVERIFY(tool != nullptr);
                tool->setProperty("strValue", name); // typed in
                QVERIFY(scenario::PressIn(tool, QStringLiteral("okButton")));
                QTRY_VERIFY(main->HasUnsavedEdits());
            };
            mark(QStringLiteral("Cue A"));
            QVERIFY(scenario::PressIn(window, QStringLiteral("edit_share")));
            QTRY_VERIFY(service.Output().contains("misbehaving"));
            mark(QStringLiteral("Cue B"));

            auto* mainWindow = qobject_cast<QWindow*>(window);
            QVERIFY(!scenario::Program::EndsAfter([mainWindow] { mainWindow->close(); }, 300));
            mivo::qt::InputDialogController* prompt = program.Launcher().GetSavePrompt();
            QVERIFY(prompt != nullptr && prompt->GetQmlObject() != nullptr);
            QObject* promptWindow = prompt->GetQmlObject();
            QCOMPARE(promptWindow->property("title").toString(), QStringLiteral("Share in Progress"));
            const QString text = promptWindow->property("text").toString();
            QVERIFY2(text.startsWith(QStringLiteral("Your edits are being shared as version 2.0; the web "
                                                    "service has not answered yet. They are saved on this "
                                                    "computer as version 2.0.")),
                qPrintable(text));
            QCOMPARE(promptWindow->property("acceptButtonText").toString(), QStringLiteral("Wait for Share"));
            QCOMPARE(promptWindow->property("cancelButtonText").toString(), QStringLiteral("Keep Locally"));
            const QString button = wait ? QStringLiteral("okayButton") : QStringLiteral("cancelButton");
            QVERIFY2(scenario::Program::EndsAfter(
                         [promptWindow, button] { QVERIFY(scenario::PressIn(promptWindow, button)); }, 30000),
                answer);
        }
        QCOMPARE(service.Output().count("POST"), 1);
        Rig rig(installed.options);
        // Waited for: 2.0 shared, B saved after it. Kept here: 2.0 sent, 2.1 the
        // same edits not shared, B saved after them.
        QCOMPARE(rig.Player().GetLogVersion(), std::string(wait ? "2.1" : "2.2"));
        QVERIFY2(HasMarker(rig, QStringLiteral("Cue A")), answer);
        QVERIFY2(HasMarker(rig, QStringLiteral("Cue B")), answer);
    }
}

// The team's newest version 2.0 on the service; here, version 1.1 saved and
// not shared, and (in the second case) an edit not yet saved. Download Latest
// Log loads 2.0 and says that 1.1 is not part of it; "Save and Load" keeps the
// unsaved edit as 1.2, below the team's version, which the next start opens
// with every edit of the team's.
SCENARIO_FLOW(downloadingTheTeamsNewestVersionKeepsItTheOneTheNextStartOpens)
{
    for (const bool unsaved : { false, true }) {
        WebServiceProcess service;
        KeepDemoEditsAs(service, "1.0");
        const fs::path demo = qEnvironmentVariable("MIVO_DEMO_SHOW_DIR").toStdString();
        QByteArray teams = ReadBytes(demo / kDemoLog);
        teams.replace("\"major\": 1,", "\"major\": 2,").replace("\"Verse\"", "\"Team Verse\"");
        service.AddLog("lantern-street-demo", "Lantern Street-2.0.logdata", teams);
        QVERIFY2(service.Start(), service.Output().constData());
        const ServedInstall installed(service);
        Rig rig(installed.options);
        QVERIFY(AddMarker(rig, QStringLiteral("Mine")));
        QVERIFY(rig.Press(QStringLiteral("edit_save")));
        QTRY_VERIFY(rig.ShownMessage() != nullptr);
        QVERIFY(rig.Press(rig.ShownMessage(), QStringLiteral("okayButton")));
        QCOMPARE(rig.Player().GetLogVersion(), std::string("1.1"));
        if (unsaved) {
            QVERIFY(AddMarker(rig, QStringLiteral("Unsaved")));
        }

        QVERIFY(rig.Trigger("downloadLatestLogAction"));
        if (unsaved) {
            QObject* prompt = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                (prompt = rig.Created(QStringLiteral("UnsavedChanges"))) != nullptr, 60000);
            QObject* window = qobject_cast<mivo::qt::InputDialogController*>(prompt)->GetQmlObject();
            QCOMPARE(window->property("acceptButtonText").toString(), QStringLiteral("Save and Load"));
            QVERIFY(rig.Press(window, QStringLiteral("okayButton")));
            QTRY_VERIFY(rig.ShownMessage() != nullptr);
            QCOMPARE(rig.ShownMessage()->property("title").toString(), QStringLiteral("Save Complete"));
            QVERIFY(rig.Press(rig.ShownMessage(), QStringLiteral("okayButton")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.MessageTitles().contains(QStringLiteral("Download successful")), 60000);
        QTRY_COMPARE(QString::fromStdString(rig.Player().GetLogVersion()), QStringLiteral("2.0"));
        QVERIFY(HasMarker(rig, QStringLiteral("Team Verse")));
        const std::string passedOver = unsaved ? "1.2" : "1.1";
        QCOMPARE(rig.MessageText(QStringLiteral("Download successful")),
            QString::fromStdString("Log version 2.0 has been downloaded. Version " + passedOver
                + ", saved on this computer and not shared, is not part of version 2.0: View Past Logs "
                  "lists it."));
        std::vector<std::string> versions = { kDemoLog, "Lantern Street-1.1.logdata" };
        if (unsaved) {
            versions.push_back("Lantern Street-1.2.logdata");
        }
        versions.push_back("Lantern Street-2.0.logdata");
        QCOMPARE(mivo_test::ChangelogFileNames(rig.ShowFolder()), versions);
        if (unsaved) {
            const CL::ChangeLog kept((rig.ShowFolder() / "Lantern Street-1.2.logdata").string(), {});
            QCOMPARE(kept.GetVersion(), cmn::MIVOVersion(1, 2));
        }

        rig.Restart();
        QCOMPARE(rig.Player().GetLogVersion(), std::string("2.0"));
        QVERIFY(HasMarker(rig, QStringLiteral("Team Verse")));
    }
}
