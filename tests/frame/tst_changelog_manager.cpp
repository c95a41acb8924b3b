// The changelog version manager with its window, offscreen, against the test
// web service.
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_networking_http/networking/ShowCredentials.h>

#include "ChangelogManagerController.h"
#include "ChangelogRefusals.h"
#include "LocalChangelogFiles.h"
#include "NetworkingTestShow.h"
#include "WebServiceProcess.h"

// Imports the statically linked QML modules so the engine, which looks under qrc:/qt/qml, can load
// the manager window.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::networking::ShowCredentials;
using mivo::networking::ShowPackageInfo;
using mivo::qt::ChangelogListModel;
using mivo::qt::ChangelogManagerController;
using mivo::qt::LocalChangelogFiles;
using namespace networking_test;
namespace fs = std::filesystem;

namespace {

// Produces real changelog file bytes by writing a CL::ChangeLog into a throwaway temporary folder
// and reading the file back; the folder goes when dir leaves scope. The modification time defaults
// to 1000, and tests pass 0 where they check the formatted time.
QByteArray ChangelogBytes(std::uint16_t major, std::uint16_t minor, std::uint32_t modified = 1000)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("x.logdata")).toStdString();
    CL::ChangeLog changelog;
    changelog.SetVersion(cmn::MIVOVersion(major, minor));
    changelog.SetModificationTime(modified);
    changelog.WriteToFile(path);
    QFile file(QString::fromStdString(path));
    // The open result is not checked: if it failed, readAll() would give empty bytes.
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void Write(const fs::path& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path.string()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The version text of every row in model order, which is the order the views show.
QStringList Versions(const ChangelogListModel& model)
{
    QStringList versions;
    for (int row = 0; row < model.rowCount(); ++row) {
        versions << model.GetVersionString(static_cast<std::size_t>(row));
    }
    return versions;
}

// Sorted so comparisons with expected vectors do not depend on the order the directory is listed
// in.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Standard output while it lives.
class CapturedCout {
public:
    // Members are built in declaration order, so text exists before its buffer is handed to
    // std::cout and the previous buffer is kept in old.
    CapturedCout()
        : old(std::cout.rdbuf(text.rdbuf()))
    {
    }
    // Restores the previous buffer, so output goes back to the console when the capture leaves
    // scope.
    ~CapturedCout() { std::cout.rdbuf(old); }
    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
    std::streambuf* old;
};

// What `done` of a server version's download was given; "(no answer)" when it
// did not come within a minute.
std::string Downloaded(ChangelogManagerController& manager, const std::string& version)
{
    std::optional<std::string> name;
    // name is captured by reference and set by the callback; the wait below runs the event loop so
    // the answer can arrive.
    manager.DownloadServerLog(version, [&name](std::string fileName) { name = fileName; });
    // The wait's result is dropped, because a timeout already shows as "(no answer)" in the
    // caller's comparison.
    static_cast<void>(QTest::qWaitFor([&name] { return name.has_value(); }, 60000));
    return name.value_or("(no answer)");
}

// The line under the server list, and whether it tells of a problem.
QString ServerStatus(const ChangelogManagerController& manager)
{
    QObject* window = manager.GetQmlObject();
    // The window exposes the status through QML properties read by name; with no window it is an
    // empty string.
    return window == nullptr ? QString() : window->property("serverStatus").toString();
}

bool ServerStatusIsProblem(const ChangelogManagerController& manager)
{
    QObject* window = manager.GetQmlObject();
    return window != nullptr && window->property("serverStatusIsProblem").toBool();
}

void ClickRow(QQuickWindow* window, QObject* list, int row)
{
    // The list's ListView is found by its objectName. itemAtIndex gives null for a row without a
    // delegate, and the check below catches that.
    auto* view = list->findChild<QQuickItem*>(QStringLiteral("listView"));
    QVERIFY(view != nullptr);
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
    QVERIFY(item != nullptr);
    // Clicks at the delegate's centre mapped to scene coordinates, which the window-level mouse
    // click expects.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

} // namespace

class ChangelogManagerTest : public QObject {
    Q_OBJECT

private:
    // One QML engine shared by every test. local and service are rebuilt in init(), and showFolder
    // lies inside local.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QTemporaryDir> local;
    std::unique_ptr<WebServiceProcess> service;
    fs::path showFolder;

    std::unique_ptr<ChangelogManagerController> Make()
    {
        // The package ties the controller to this test's show folder and to the running service's
        // base address.
        auto package = std::make_shared<ShowPackageInfo>();
        package->id = kShowId;
        package->showFolder = showFolder.string();
        package->keyFilePath = (showFolder / "show.key").string();
        package->webServiceBase = service->BaseAddress();
        auto manager = std::make_unique<ChangelogManagerController>(
            engine.get(), package, QStringLiteral("bellwyn"), nullptr);
        if (manager->GetQmlObject() == nullptr) {
            // A window that failed to load would make every later check meaningless, so the run
            // stops outright.
            qFatal("ChangelogManagerWindow.qml did not load");
        }
        return manager;
    }

    // The service again, with the versions of init(), started with `arguments`.
    void RestartService(const QStringList& arguments)
    {
        // Assigning the new process destroys the one init() started. Only version 1.2 is served,
        // and the arguments make the service misbehave.
        service = std::make_unique<WebServiceProcess>();
        service->AddLog(kShowId, "Spring Show-1.2.logdata", ChangelogBytes(1, 2));
        QVERIFY2(service->StartWithToken(kToken, arguments), service->Output().constData());
    }

private slots:
    void initTestCase()
    {
        // A fixed zone makes formatted times repeatable: a modification time of 0 always reads as
        // the epoch, "Jan 01 1970 12:00 AM".
        qputenv("TZ", "UTC");
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void init()
    {
        // A fresh temporary folder for each test, so no test sees another's show files.
        local = std::make_unique<QTemporaryDir>();
        showFolder = fs::path(local->path().toStdString()) / "show";
        fs::create_directories(showFolder);
        // Writes the show's token into the folder; the folder listings later expect the
        // credentials.json found there.
        ShowCredentials::WriteToken(showFolder.string(), kToken);
        service = std::make_unique<WebServiceProcess>();
        // Logs are added out of version order, so a sorted server list shows the client's own
        // ordering, and 256.1 covers a major version above 255.
        service->AddLog(kShowId, "Spring Show-1.3.logdata", ChangelogBytes(1, 3));
        service->AddLog(kShowId, "Spring Show-1.1.logdata", ChangelogBytes(1, 1));
        service->AddLog(kShowId, "Spring Show-1.2.logdata", ChangelogBytes(1, 2));
        service->AddLog(kShowId, "Spring Show-256.1.logdata", ChangelogBytes(256, 1));
        QVERIFY2(service->StartWithToken(kToken), service->Output().constData());
    }

    void cleanup()
    {
        // After every test the service's output must not contain the token.
        QVERIFY(service->Output().indexOf(kToken) == -1);
        service.reset();
        local.reset();
    }

    void cleanupTestCase() { engine.reset(); }

    void listsLocalAndServerVersionsInVersionOrder()
    {
        // 2.10, 12.3 and 2.3 sort by number, not as text.
        Write(showFolder / "Spring Show-2.10.logdata", ChangelogBytes(2, 10));
        Write(showFolder / "Spring Show-12.3.logdata", ChangelogBytes(12, 3));
        Write(showFolder / "Spring Show-2.3.logdata", ChangelogBytes(2, 3, 0));
        Write(showFolder / "Copy-2.3.logdata", ChangelogBytes(2, 3, 0)); // equal: listed once
        // No version in the name, yet it is listed as 0.5, the version it carries inside.
        Write(showFolder / "Show.logdata", ChangelogBytes(0, 5));
        // Listed by the 9.9 in its name even though the content cannot be read.
        Write(showFolder / "Broken-9.9.logdata", "not a changelog"); // listed, damaged
        // A directory with a changelog-like name must not be listed; no 7.7 appears.
        fs::create_directory(showFolder / "folder-7.7.logdata");

        auto manager = Make();
        manager->Show();
        // Listed once the headers are read, off the GUI thread.
        QTRY_COMPARE(Versions(*manager->GetLocalModel()),
            QStringList({ QStringLiteral("0.5"), QStringLiteral("2.3"), QStringLiteral("2.10"),
                QStringLiteral("9.9"), QStringLiteral("12.3") }));
        // Sorted rows are 0.5, 2.3, 2.10, 9.9 and 12.3, so row 3 is the broken file and row 2 is
        // the readable 2.10.
        const QModelIndex broken = manager->GetLocalModel()->index(3);
        QVERIFY(broken.data(ChangelogListModel::DamagedRole).toBool());
        QVERIFY(broken.data(ChangelogListModel::ProblemRole)
                    .toString()
                    .contains(QStringLiteral("\"Broken-9.9.logdata\" cannot be read")));
        QVERIFY(!manager->GetLocalModel()->index(2).data(ChangelogListModel::DamagedRole).toBool());
        // Listed once the service has answered, off the GUI thread too.
        QTRY_COMPARE(Versions(*manager->GetServerModel()),
            QStringList({ QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("1.3"),
                QStringLiteral("256.1") }));
        // Row 1 is 2.3, written with modification time 0, which under TZ=UTC formats as the epoch.
        QCOMPARE(manager->GetLocalModel()->GetModifiedString(1), QStringLiteral("Jan 01 1970 12:00 AM"));
        const QModelIndex first = manager->GetLocalModel()->index(4);
        QCOMPARE(first.data(ChangelogListModel::VersionRole).toString(), QStringLiteral("12.3"));
        {
            // The window shows them in the desktop's digits; the version text that
            // finds the file stays as the file names it.
            const QLocale previous;
            // The default locale is restored before any comparison, so a failing QCOMPARE cannot
            // leave ar_EG set for later tests.
            QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
            const QString version = first.data(ChangelogListModel::VersionRole).toString();
            const QString modified
                = manager->GetLocalModel()->index(1).data(ChangelogListModel::ModifiedRole).toString();
            QLocale::setDefault(previous);
            QCOMPARE(version, QStringLiteral("\u0661\u0662.\u0663"));
            QCOMPARE(modified,
                QStringLiteral("Jan \u0660\u0661\u200E \u0661\u0669\u0667\u0660\u200E "
                               "\u0661\u0662:\u0660\u0660\u200E AM"));
            // GetVersionString gives the text that names the file, not the locale-formatted
            // VersionRole text.
            QCOMPARE(manager->GetLocalModel()->GetVersionString(4), QStringLiteral("12.3"));
        }
        // QML delegates bind to the role name, so it must stay "modified".
        QCOMPARE(manager->GetLocalModel()->roleNames().value(ChangelogListModel::ModifiedRole),
            QByteArray("modified"));
        auto* window = qobject_cast<QQuickWindow*>(manager->GetQmlObject());
        // Showing may complete after Show() returns, hence the retrying check.
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("Event Log Manager"));
        // MIVO_CHANGELOG_MANAGER_SNAPSHOT=<file.png> keeps a picture of the window (run it under xvfb-run).
        if (qEnvironmentVariableIsSet("MIVO_CHANGELOG_MANAGER_SNAPSHOT")) {
            // Gives the window time to render before it is grabbed.
            QTest::qWait(500);
            window->grabWindow().save(qEnvironmentVariable("MIVO_CHANGELOG_MANAGER_SNAPSHOT"));
        }
    }

    // A sort is a reset: a view never reads a half-sorted list. Edits kept on
    // a version come right after it, whichever the folder listed first.
    void sortingResetsTheModel()
    {
        ChangelogListModel model;
        mivo::qt::ChangelogListEntry kept;
        kept.version = cmn::MIVOVersion(1, 2);
        // The kept entry shares version 1.2 and is added before the plain 1.2 row, yet it must end
        // up after that row.
        kept.kept = true;
        kept.fileName = "Unsaved edits 4.kept";
        model.AddIfNew(kept);
        for (auto [major, minor] : { std::pair { 1, 3 }, { 1, 1 }, { 1, 2 } }) {
            mivo::qt::ChangelogListEntry row;
            row.version
                = cmn::MIVOVersion(static_cast<std::uint16_t>(major), static_cast<std::uint16_t>(minor));
            model.AddIfNew(row);
        }
        // The spies are attached after the rows are added, so they count only what the sort emits.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.SortByVersion();
        QCOMPARE(reset.count(), 1);
        // No row moves or data changes may be emitted: the single reset is the only signal.
        QCOMPARE(moved.count() + changed.count(), 0);
        // Expected order: 1.1, 1.2, the kept edits of 1.2, then 1.3.
        QCOMPARE(Versions(model),
            QStringList({ QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("Unsaved 4"),
                QStringLiteral("1.3") }));
    }

    // Two files of one version and time (a copy) are listed once; one found
    // damaged never hides the other, whichever was listed first. Both damaged:
    // the row says so.
    void aDamagedCopyLeavesTheRowToTheIntactFile()
    {
        // Both insertion orders must give the same result.
        for (const bool damagedListedFirst : { true, false }) {
            mivo::qt::ChangelogListEntry intact;
            intact.version = cmn::MIVOVersion(1, 2);
            intact.modified = 7;
            intact.fileName = "S-1.2.logdata";
            // The copy matches in version and modified time and differs only in file name, so
            // AddIfNew keeps a single row.
            mivo::qt::ChangelogListEntry damaged = intact;
            damaged.fileName = "S-1.2 (copy).logdata";
            ChangelogListModel model;
            model.AddIfNew(damagedListedFirst ? damaged : intact);
            model.AddIfNew(damagedListedFirst ? intact : damaged);
            QCOMPARE(model.rowCount(), 1);
            // Marking the copy damaged hands the row to the intact file, which names it, with no
            // damage or problem text shown.
            model.MarkDamaged(damaged.fileName, "cut short");
            QCOMPARE(model.GetEntry(0)->fileName, intact.fileName);
            QVERIFY(!model.index(0).data(ChangelogListModel::DamagedRole).toBool());
            QVERIFY(model.index(0).data(ChangelogListModel::ProblemRole).toString().isEmpty());
            // Once both are damaged the row shows as damaged and carries the last problem given.
            model.MarkDamaged(intact.fileName, "cut short too");
            QVERIFY(model.index(0).data(ChangelogListModel::DamagedRole).toBool());
            QCOMPARE(model.index(0).data(ChangelogListModel::ProblemRole).toString(),
                QStringLiteral("cut short too"));
        }
    }

    void downloadsAServerVersionIntoTheShowFolder()
    {
        auto manager = Make();
        // The callback receives the name of the file written into the show folder.
        const std::string name = Downloaded(*manager, "1.2");
        QCOMPARE(name, std::string("Spring Show-1.2.logdata"));
        QCOMPARE(ServerStatus(*manager), QString());
        // Loading with the show's key proves the downloaded bytes form a readable changelog of
        // version 1.2.
        const CL::ChangeLog loaded((showFolder / name).string(), (showFolder / "show.key").string());
        QCOMPARE(loaded.GetVersion(), cmn::MIVOVersion(1, 2));
        // Past 255 the version does not wrap onto another.
        QCOMPARE(Downloaded(*manager, "256.1"), std::string("Spring Show-256.1.logdata"));
        // A download does not update the local list by itself; the rescan lists both new files.
        manager->RefreshLocalLogs();
        QTRY_COMPARE(Versions(*manager->GetLocalModel()),
            QStringList({ QStringLiteral("1.2"), QStringLiteral("256.1") }));

        // Captures the console line that each failed download prints.
        CapturedCout out;
        // An empty name is how a failed download is reported to done.
        QCOMPARE(Downloaded(*manager, "4.0"), std::string());
        QVERIFY2(ServerStatus(*manager).startsWith(
                     QStringLiteral("Version 4.0 was not downloaded. The web service answered with \"not "
                                    "found\" (HTTP 404): No such")),
            qPrintable(ServerStatus(*manager)));
        QVERIFY(ServerStatusIsProblem(*manager));
        // Text that is not a version also fails, and both failures print the line once each,
        // giving the count of 2.
        QCOMPARE(Downloaded(*manager, "not a version"), std::string());
        QCOMPARE(
            QString::fromStdString(out.str()).count(QStringLiteral("Link was not successfully received.")),
            2);
    }

    // The service refuses the show's token: the list stays empty, and the window
    // says why as the diagnostic line does.
    void unauthorizedServiceLeavesTheServerListEmpty()
    {
        // A local file, so the local list still fills while the server list fails.
        Write(showFolder / "Spring Show-2.3.logdata", ChangelogBytes(2, 3));
        // Overwrites the token written in init(), so the service refuses the request.
        ShowCredentials::WriteToken(showFolder.string(), "someone else's token");
        auto manager = Make();
        CapturedCout out;
        manager->Show();
        // The diagnostic output is exactly this one line.
        QTRY_COMPARE(out.str(), std::string("Networking Issue: API_UNAUTHORIZED\n"));
        QCOMPARE(manager->GetServerModel()->rowCount(), 0);
        QCOMPARE(ServerStatus(*manager),
            QStringLiteral(
                "The web service's versions could not be listed. The web service answered with a "
                "refusal of the show's credentials (HTTP 401): The show's token was not accepted."));
        QVERIFY(ServerStatusIsProblem(*manager));
        QTRY_COMPARE(Versions(*manager->GetLocalModel()), QStringList({ QStringLiteral("2.3") }));
    }

    // A version list answered with HTTP 500 is said under the server list.
    void aServerErrorIsSaidUnderTheServerList()
    {
        // The "error" behaviour on the versions path makes the service answer that request with
        // HTTP 500.
        RestartService(
            WebServiceProcess::Misbehave("error", "GET", "/shows/" + std::string(kShowId) + "/logs"));
        auto manager = Make();
        manager->Show();
        QTRY_VERIFY(ServerStatusIsProblem(*manager));
        QCOMPARE(ServerStatus(*manager),
            QStringLiteral("The web service's versions could not be listed. The web service answered with a "
                           "server error (HTTP 500): The service is having a bad day."));
        QCOMPARE(manager->GetServerModel()->rowCount(), 0);
    }

    // A service that takes the request and never answers: the window is there
    // at once with the local versions and says it is asking; it goes at once
    // when closed, the request stopped.
    void aStalledServiceLeavesTheWindowAnswering()
    {
        Write(showFolder / "Spring Show-2.3.logdata", ChangelogBytes(2, 3));
        // Stalls every GET whose path starts with "/shows/".
        RestartService(WebServiceProcess::Misbehave("stall", "GET", "/shows/"));
        auto manager = Make();
        QElapsedTimer shown;
        shown.start();
        manager->Show();
        // The client's own bound is 30 s: far above these.
        QVERIFY2(shown.elapsed() < 5000, qPrintable(QString::number(shown.elapsed())));
        QCOMPARE(ServerStatus(*manager), QStringLiteral("Asking the web service for its versions..."));
        QVERIFY(!ServerStatusIsProblem(*manager));
        // The local scan still completes while the server request hangs.
        QTRY_COMPARE(Versions(*manager->GetLocalModel()), QStringList({ QStringLiteral("2.3") }));
        // The service's log shows the request reached it before the window is closed.
        QTRY_VERIFY(service->Output().contains("misbehaving"));
        QElapsedTimer closed;
        closed.start();
        // Destroying the controller closes the window and must stop the pending request within the
        // bound below.
        manager.reset();
        QVERIFY2(closed.elapsed() < 5000, qPrintable(QString::number(closed.elapsed())));
    }

    // A link record whose link leads to another host, or climbs with "../", is
    // not followed, and the window says so; nothing is written.
    void aLinkLeadingAwayIsNotFollowedAndSaid_data()
    {
        // mode selects the service's behaviour for the link record, and why is the clause expected
        // in the status text.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("why");
        QTest::newRow("another host")
            << QStringLiteral("elsewhere") << QStringLiteral("leads to another host");
        QTest::newRow("../") << QStringLiteral("climb") << QStringLiteral("holds \"../\"");
    }

    void aLinkLeadingAwayIsNotFollowedAndSaid()
    {
        QFETCH(QString, mode);
        QFETCH(QString, why);
        RestartService(WebServiceProcess::Misbehave(
            mode.toLatin1().constData(), "GET", "/shows/" + std::string(kShowId) + "/logs/1.2"));
        auto manager = Make();
        QCOMPARE(Downloaded(*manager, "1.2"), std::string());
        QCOMPARE(ServerStatus(*manager),
            QStringLiteral(
                "Version 1.2 was not downloaded: the web service's link to it %1, so it was not followed.")
                .arg(why));
        QVERIFY(ServerStatusIsProblem(*manager));
        // Only the credentials file remains, so nothing was downloaded.
        QCOMPARE(Names(showFolder), std::vector<std::string>({ "credentials.json" }));
        // The service's log has no request for /content, so the client never asked for the linked
        // data.
        QVERIFY(!service->Output().contains("/content"));
    }

    void pruneKeepsTheNewestFileOfEachVersion()
    {
        // Times are set relative to two hours ago, so which file is newest is decided only by the
        // minute offsets.
        const auto base = fs::file_time_type::clock::now() - std::chrono::hours(2);
        auto make = [&](const char* name, std::chrono::minutes at) {
            // Every file holds version 1.0 bytes, so the versions compared come from the file
            // names.
            Write(showFolder / name, ChangelogBytes(1, 0));
            fs::last_write_time(showFolder / name, base + at);
        };
        make("A-1.2.logdata", std::chrono::minutes(0));
        // Worked case: for 1.2, A sits at +0 min and B at +5 min, so A-1.2 is removed and B-1.2
        // stays.
        make("B-1.2.logdata", std::chrono::minutes(5));
        make("A-1.3.logdata", std::chrono::minutes(0));
        make("Show.logdata", std::chrono::minutes(0));
        make("C-1.4.logdata", std::chrono::minutes(0)); // in use, older
        make("D-1.4.logdata", std::chrono::minutes(5));
        make("notes-1.2.txt", std::chrono::minutes(0));
        fs::create_directory(showFolder / "E-1.3.logdata");
        // The directory and the symlink named 1.3 are kept and do not displace the regular A-1.3
        // file.
        fs::create_symlink(showFolder / "A-1.3.logdata", showFolder / "F-1.3.logdata");

        auto manager = Make();
        // C-1.4 is older than D-1.4 but stays because it is in use.
        manager->SetChangelogInUse((showFolder / "C-1.4.logdata").string());
        manager->PruneLocalLogs();
        const std::vector<std::string> expected { "A-1.3.logdata", "B-1.2.logdata", "C-1.4.logdata",
            "D-1.4.logdata", "E-1.3.logdata", "F-1.3.logdata", "Show.logdata", "credentials.json",
            "notes-1.2.txt" };
        QCOMPARE(Names(showFolder), expected);
    }

    void oneSelectionAcrossBothLists()
    {
        Write(showFolder / "Spring Show-2.3.logdata", ChangelogBytes(2, 3));
        Write(showFolder / "Spring Show-2.4.logdata", ChangelogBytes(2, 4));
        auto manager = Make();
        QSignalSpy local(manager.get(), &ChangelogManagerController::ChangelogLocalSelected);
        QSignalSpy server(manager.get(), &ChangelogManagerController::ChangelogServerSelected);
        manager->Show();
        auto* window = qobject_cast<QQuickWindow*>(manager->GetQmlObject());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject* localList = window->findChild<QObject*>(QStringLiteral("localList"));
        QObject* serverList = window->findChild<QObject*>(QStringLiteral("serverList"));
        auto* button = window->findChild<QQuickItem*>(QStringLiteral("loadSelectedButton"));
        QVERIFY(localList && serverList && button);
        // -1 means no row is selected, and loading stays disabled until one is.
        QCOMPARE(localList->property("index").toInt(), -1);
        QVERIFY(!button->isEnabled());

        // Both models must be filled before rows can be clicked; the server list has four
        // versions.
        QTRY_COMPARE(manager->GetLocalModel()->rowCount(), 2);
        QTRY_COMPARE(manager->GetServerModel()->rowCount(), 4);
        ClickRow(window, localList, 1);
        QTRY_COMPARE(localList->property("index").toInt(), 1);
        QVERIFY(button->isEnabled());
        ClickRow(window, serverList, 2);
        QTRY_COMPARE(serverList->property("index").toInt(), 2);
        // Selecting a server row clears the local selection, so only one row is selected across
        // both lists.
        QCOMPARE(localList->property("index").toInt(), -1);

        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTRY_COMPARE(server.count(), 1);
        // The signal carries row 2 of the sorted server list (1.1, 1.2, 1.3, 256.1), which is 1.3.
        QCOMPARE(server.at(0).at(0).toInt(), 2);
        QCOMPARE(local.count(), 0);
        QCOMPARE(manager->GetServerModel()->GetVersionString(2), QStringLiteral("1.3"));
    }

    // A version cut short after its header is listed at once, and marked damaged
    // once its file has been read through; choosing it says why, and it cannot be
    // loaded.
    void aVersionDamagedAfterItsHeaderIsMarkedOnceReadThrough()
    {
        Write(showFolder / "Spring Show-2.3.logdata", ChangelogBytes(2, 3));
        CL::ChangeLog many;
        many.SetVersion(cmn::MIVOVersion(2, 4));
        // Enough markers to make the file large, so cutting it in half leaves the header readable
        // and breaks the body.
        for (int i = 0; i < 2000; ++i) {
            many.GetOrAddSongLog("1").Add(std::make_unique<CL::Marker>(i, "M" + std::to_string(i), "Verse"));
        }
        many.WriteToFile((showFolder / "Spring Show-2.4.logdata").string());
        QFile cut(QString::fromStdString((showFolder / "Spring Show-2.4.logdata").string()));
        QVERIFY(cut.open(QIODevice::ReadWrite));
        QVERIFY(cut.resize(cut.size() / 2));
        cut.close();

        auto manager = Make();
        // The spy is attached before Show() so the scan's Finished signal cannot be missed.
        QSignalSpy finished(manager->GetLocalScan(), &mivo::qt::LocalChangelogScan::Finished);
        manager->Show();
        const ChangelogListModel& list = *manager->GetLocalModel();
        QTRY_COMPARE(Versions(list), QStringList({ QStringLiteral("2.3"), QStringLiteral("2.4") }));
        // The damage mark arrives after the row is first listed, once the file has been read
        // through.
        QTRY_VERIFY(list.index(1).data(ChangelogListModel::DamagedRole).toBool());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!list.index(0).data(ChangelogListModel::DamagedRole).toBool());
        QVERIFY(list.index(1)
                    .data(ChangelogListModel::ProblemRole)
                    .toString()
                    .contains(QStringLiteral("\"Spring Show-2.4.logdata\" cannot be read: it is damaged")));

        auto* window = qobject_cast<QQuickWindow*>(manager->GetQmlObject());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject* localList = window->findChild<QObject*>(QStringLiteral("localList"));
        auto* button = window->findChild<QQuickItem*>(QStringLiteral("loadSelectedButton"));
        QObject* problem = window->findChild<QObject*>(QStringLiteral("problemText"));
        QVERIFY(localList && button && problem);
        // The problem text stays hidden until a damaged row is selected.
        QVERIFY(!problem->property("visible").toBool());
        ClickRow(window, localList, 1);
        QTRY_VERIFY(problem->property("visible").toBool());
        QCOMPARE(problem->property("text").toString(),
            list.index(1).data(ChangelogListModel::ProblemRole).toString());
        // A damaged row keeps the load button disabled even while selected.
        QVERIFY(!button->isEnabled());
        ClickRow(window, localList, 0);
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(!problem->property("visible").toBool());
    }

    // Every kind of file a load refuses is marked damaged in the list, with the
    // load's own sentence; a version that reads beside them is not.
    void everyFileALoadRefusesIsMarkedDamaged()
    {
        // Refusal i is written as Refused-1.<i+1>, so each shown version maps back to one refusal.
        const std::vector<mivo_test::ChangelogRefusal> refusals = mivo_test::ChangelogRefusals();
        std::map<QString, std::string> expected; // version shown: the load's sentence
        for (std::size_t i = 0; i < refusals.size(); ++i) {
            const int minor = static_cast<int>(i) + 1;
            const fs::path path = showFolder / ("Refused-1." + std::to_string(minor) + ".logdata");
            QFile file(QString::fromStdString(path.string()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const std::string content = refusals[i].content(mivo_test::RefusalHeader(minor));
            file.write(content.data(), static_cast<qint64>(content.size()));
            file.close();
            // Each file is loaded directly to capture the load's exact sentence; QFAIL runs only
            // if the load succeeds.
            try {
                CL::ChangeLog loaded(path.string(), {});
                QFAIL(refusals[i].name);
            } catch (const std::exception& e) {
                expected[QStringLiteral("1.%1").arg(minor)] = e.what();
            }
        }
        Write(showFolder / "Sound-1.0.logdata", ChangelogBytes(1, 0));

        auto manager = Make();
        QSignalSpy finished(manager->GetLocalScan(), &mivo::qt::LocalChangelogScan::Finished);
        manager->Show();
        // The scan reads every file through, so it is given up to a minute.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        const ChangelogListModel& list = *manager->GetLocalModel();
        // One row per refused file plus Sound-1.0: no refused file is dropped from the list.
        QCOMPARE(list.rowCount(), static_cast<int>(refusals.size()) + 1);
        for (int row = 0; row < list.rowCount(); ++row) {
            const QModelIndex at = list.index(row);
            const QString version = at.data(ChangelogListModel::VersionRole).toString();
            if (version == QLatin1String("1.0")) {
                QVERIFY(!at.data(ChangelogListModel::DamagedRole).toBool());
                continue;
            }
            const auto sentence = expected.find(version);
            QVERIFY2(sentence != expected.end(), qPrintable(version));
            QVERIFY2(at.data(ChangelogListModel::DamagedRole).toBool(), qPrintable(version));
            QCOMPARE(at.data(ChangelogListModel::ProblemRole).toString().toStdString(), sentence->second);
        }
    }

    void localFilesAreFoundByNameWithNumericVersions()
    {
        // The folder's own name looks like a changelog: only file names count.
        const fs::path folder = showFolder / "Old-99.9.logdata.d";
        fs::create_directories(folder);
        for (const char* name : { "S-12.3.logdata", "S-2.3.logdata", "S-2.9.logdata", "S-2.10.logdata" }) {
            // The content "x" is not a changelog, so FindLatest must choose by file name alone.
            Write(folder / name, "x");
        }
        // A directory named with version 50.0 is not a candidate.
        fs::create_directory(folder / "S-50.0.logdata");
        // Numeric order picks 12.3 over 2.10, 2.9 and 2.3.
        QCOMPARE(LocalChangelogFiles::FindLatest(folder.string()), std::string("S-12.3.logdata"));
        fs::remove(folder / "S-12.3.logdata");
        // With 12.3 gone, 2.10 beats 2.9 because minors compare as numbers; as text, 2.9 would
        // win.
        QCOMPARE(LocalChangelogFiles::FindLatest(folder.string()), std::string("S-2.10.logdata"));
        // The version must come right before the .logdata ending.
        QCOMPARE(LocalChangelogFiles::VersionOf("show-1.2-old.logdata"), std::nullopt);
        // A name that is only a version, with nothing before it, gives no version.
        QCOMPARE(LocalChangelogFiles::VersionOf("1.2.logdata"), std::nullopt);
    }
};

QTEST_MAIN(ChangelogManagerTest)
#include "tst_changelog_manager.moc"
