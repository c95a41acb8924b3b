// The show's saved versions as a rehearsal team meets them: switching to another
// version with edits not yet saved, versions left damaged (cut short) by an
// earlier run, and a save into a show folder that has gone.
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

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_core/mivo_midi/SongGeometryOf.h>
#include <mivo_player_core/Interface.h>

#include <QPointer>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using scenario::ReadBytes;
using scenario::Rig;
using scenario::WriteBytes;
namespace fs = std::filesystem;

namespace {

const char* const kBaseName = "Lantern Street";

std::string FileOf(const char* version)
{
    return std::string(kBaseName) + "-" + version + ".logdata";
}

// The demo show with its edits saved as the versions given, each with one marker
// of its own in the first song ("Marker 1.0", ...), in place of its own changelog.
class VersionedShow {
public:
    explicit VersionedShow(const std::vector<cmn::MIVOVersion>& versions)
    {
        const fs::path demo = qEnvironmentVariable("MIVO_DEMO_SHOW_DIR").toStdString();
        folder = fs::path(dir.path().toStdString()) / "Lantern Street";
        fs::copy(demo, folder, fs::copy_options::recursive);
        std::string demoLog;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".logdata") {
                demoLog = entry.path().string();
            }
        }
        // The demo's own file may bear a name of the versions written here.
        const CL::ChangeLog demoEdits(demoLog, {});
        fs::remove(demoLog);
        const mivo_midi::ShowData show = mivo_midi::ShowDataReader::Read(folder.string());
        const std::string first = show.GetSongNumbers().front();
        const CL::SongGeometry geometry = mivo_midi::SongGeometryOf(show.GetSong(first));
        for (const cmn::MIVOVersion& version : versions) {
            CL::Editor editor(std::make_shared<CL::ChangeLog>(demoEdits));
            editor.SetSongGeometry(first, geometry);
            editor.SelectSongLogForEditing(first);
            editor.AddEvent(CL::Marker(geometry.barTicks.at(2), "VERSION" + version.GetAsString(),
                "Marker " + version.GetAsString()));
            editor.SaveAs(folder.string(), kBaseName, version);
        }
    }

    // A rig's options that install this show.
    scenario::RigOptions Options() const
    {
        scenario::RigOptions options;
        options.show = folder;
        return options;
    }

    // Cuts a version's file to half its length.
    void CutShort(const char* version) const
    {
        const fs::path path = folder / FileOf(version);
        const std::string bytes = ReadBytes(path);
        WriteBytes(path, bytes.substr(0, bytes.size() / 2));
    }

    QTemporaryDir dir;
    fs::path folder;
};

// The markers the versions and the user added (the demo's own left out).
QStringList Markers(const Rig& rig)
{
    QStringList ours;
    for (const QString& name : rig.ListColumn("markerListModel", "name")) {
        if (name.startsWith(QLatin1String("Marker ")) || name == QLatin1String("Unsaved")
            || name == QLatin1String("After")) {
            ours << name;
        }
    }
    return ours;
}

// Adds a marker at the playhead with the Marker window, as a user does.
bool AddMarker(Rig& rig, const QString& name)
{
    if (!rig.Press(QStringLiteral("edit_marker"))) {
        return false;
    }
    mivo::qt::EditToolController* tool = rig.Tool(QStringLiteral("MarkerTool"));
    QObject* window = tool == nullptr ? nullptr : tool->GetQmlObject();
    if (window == nullptr) {
        return false;
    }
    window->setProperty("strValue", name); // typed in
    const bool pressed = rig.Press(window, QStringLiteral("okButton"));
    rig.Settle();
    return pressed;
}

// ≡ > File > View Past Logs…: the window's controller, once it is shown.
mivo::qt::ChangelogManagerController* OpenPastLogs(Rig& rig)
{
    if (!rig.Trigger("viewPastLogsAction")) {
        return nullptr;
    }
    return qobject_cast<mivo::qt::ChangelogManagerController*>(rig.Created("ChangelogManager"));
}

// The row of that version in the window's local list; -1 when it is not listed.
int LocalRow(const mivo::qt::ChangelogManagerController& pastLogs, const QString& version)
{
    const mivo::qt::ChangelogListModel& list = *pastLogs.GetLocalModel();
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.GetVersionString(static_cast<std::size_t>(row)) == version) {
            return row;
        }
    }
    return -1;
}

// Picks the local list's row of that version, as a click on it does, once the
// list shows it (the files are read off the GUI thread).
bool ChooseLocalVersion(const mivo::qt::ChangelogManagerController& pastLogs, const QString& version)
{
    QObject* window = pastLogs.GetQmlObject();
    QObject* list = window == nullptr ? nullptr : window->findChild<QObject*>(QStringLiteral("localList"));
    const bool listed = QTest::qWaitFor([&] { return LocalRow(pastLogs, version) >= 0; }, 10000);
    const int row = LocalRow(pastLogs, version);
    if (list == nullptr || !listed) {
        return false;
    }
    list->setProperty("index", row);
    const bool sent = QMetaObject::invokeMethod(list, "listHasFocus", Q_ARG(bool, true));
    QCoreApplication::processEvents();
    return sent;
}

// The window the switch asks with; null when it asks nothing. The prompt goes
// once answered: look only before.
QObject* SwitchPrompt(Rig& rig)
{
    auto* prompt = qobject_cast<mivo::qt::InputDialogController*>(rig.Created("UnsavedChanges"));
    QObject* window = prompt == nullptr ? nullptr : prompt->GetQmlObject();
    return window != nullptr && window->property("visible").toBool() ? window : nullptr;
}

bool SaveEnabled(Rig& rig)
{
    QQuickItem* save = rig.Find(QStringLiteral("edit_save"));
    return save != nullptr && save->isEnabled();
}

// The newest controller of that name the main window made while the spy listened.
QObject* LastCreated(const QSignalSpy& created, const char* name)
{
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (it->at(0).toString() == QLatin1String(name)) {
            return it->at(1).value<QObject*>();
        }
    }
    return nullptr;
}

} // namespace

// Edits not yet saved and another version chosen in View Past Logs: the switch
// asks as quitting does. Cancel keeps everything; Load Without Saving drops
// the edits; Save and Load keeps them in a new version first. Either way the
// version loaded has nothing unsaved.
SCENARIO_FLOW(switchingVersionsWithUnsavedEditsAsksFirst)
{
    for (const QString& answer :
        { QStringLiteral("negateButton"), QStringLiteral("cancelButton"), QStringLiteral("okayButton") }) {
        VersionedShow show({ { 0, 1 }, { 0, 2 } });
        Rig rig(show.Options());
        QCOMPARE(Markers(rig), QStringList({ QStringLiteral("Marker 0.2") }));
        QVERIFY(AddMarker(rig, QStringLiteral("Unsaved")));
        QVERIFY(SaveEnabled(rig));
        const QPointer<mivo::qt::ChangelogManagerController> pastLogs = OpenPastLogs(rig);
        QVERIFY(pastLogs != nullptr);
        QVERIFY(ChooseLocalVersion(*pastLogs, QStringLiteral("0.1")));
        QVERIFY(rig.Press(pastLogs->GetQmlObject(), QStringLiteral("loadSelectedButton")));
        rig.Settle();

        const QPointer<QObject> prompt = SwitchPrompt(rig);
        QVERIFY2(prompt != nullptr, "the switch asked nothing");
        QCOMPARE(prompt->property("title").toString(), QStringLiteral("Unsaved Changes"));
        QCOMPARE(prompt->property("text").toString(),
            QStringLiteral("You have unsaved changes.  If you load another version now, they will be lost "
                           "forever."));
        QCOMPARE(prompt->property("acceptButtonText").toString(), QStringLiteral("Save and Load"));
        QCOMPARE(prompt->property("cancelButtonText").toString(), QStringLiteral("Load Without Saving"));
        QCOMPARE(prompt->property("negateButtonText").toString(), QStringLiteral("Cancel"));
        QVERIFY(rig.Press(prompt, answer));
        rig.Settle();
        QTRY_VERIFY(prompt.isNull() || !prompt->property("visible").toBool());

        if (answer == QLatin1String("negateButton")) {
            QCOMPARE(Markers(rig), QStringList({ QStringLiteral("Unsaved"), QStringLiteral("Marker 0.2") }));
            QVERIFY(SaveEnabled(rig));
            QVERIFY(rig.Controller().HasUnsavedEdits());
            QVERIFY(pastLogs != nullptr && pastLogs->GetQmlObject()->property("visible").toBool());
            QCOMPARE(mivo_test::ChangelogFileNames(rig.ShowFolder()),
                std::vector<std::string>({ FileOf("0.1"), FileOf("0.2") }));
            continue;
        }
        QCOMPARE(Markers(rig), QStringList({ QStringLiteral("Marker 0.1") }));
        QCOMPARE(rig.Player().GetLogVersion(), std::string("0.1"));
        QVERIFY(!SaveEnabled(rig));
        QVERIFY(!rig.Controller().HasUnsavedEdits());
        if (answer == QLatin1String("cancelButton")) {
            QCOMPARE(mivo_test::ChangelogFileNames(rig.ShowFolder()),
                std::vector<std::string>({ FileOf("0.1"), FileOf("0.2") }));
            continue;
        }
        QCOMPARE(mivo_test::ChangelogFileNames(rig.ShowFolder()),
            std::vector<std::string>({ FileOf("0.1"), FileOf("0.2"), FileOf("0.3") }));
        const CL::ChangeLog saved((rig.ShowFolder() / FileOf("0.3")).string(), {});
        QStringList savedMarkers;
        for (const auto& [number, song] : saved.GetSongLogs()) {
            for (const cmn::MivoEvent* event : song.GetEvents()) {
                if (event->code() == 'E') {
                    savedMarkers << QString::fromStdString(event->value());
                }
            }
        }
        QVERIFY2(savedMarkers.contains(QStringLiteral("Marker 0.2")), qPrintable(savedMarkers.join(' ')));
        QVERIFY2(savedMarkers.contains(QStringLiteral("Unsaved")), qPrintable(savedMarkers.join(' ')));
    }
}

// Versions 1.0, 1.1 and 1.2, and 1.2 cut to half its length by an earlier run:
// the show opens on 1.1 and says which file is damaged and how; the damaged file
// stays as it is, also when the next save comes.
SCENARIO_FLOW(aCutShortNewestVersionOpensTheVersionBefore)
{
    VersionedShow show({ { 1, 0 }, { 1, 1 }, { 1, 2 } });
    show.CutShort("1.2");
    const std::string damaged = ReadBytes(show.folder / FileOf("1.2"));
    Rig rig(show.Options());
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.1"));
    QCOMPARE(Markers(rig), QStringList({ QStringLiteral("Marker 1.1") }));
    QVERIFY(rig.Controller().HasEditPermission());
    const QString text = rig.MessageText(QStringLiteral("Loading Edits Failed"));
    QVERIFY2(
        text.contains(QString::fromStdString("\"" + FileOf("1.2") + "\" cannot be read")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("cut short")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("version 1.1")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("latest version of the application")), qPrintable(text));

    QVERIFY(AddMarker(rig, QStringLiteral("After")));
    QVERIFY(rig.Press(QStringLiteral("edit_save")));
    rig.Settle();
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.3"));
    QCOMPARE(ReadBytes(rig.ShowFolder() / FileOf("1.2")), damaged);
}

// With no version that reads, the show opens without edits and says so.
SCENARIO_FLOW(noVersionThatReadsOpensWithoutEdits)
{
    VersionedShow show({ { 2, 0 } });
    show.CutShort("2.0");
    Rig rig(show.Options());
    QCOMPARE(rig.Player().GetLogVersion(), std::string("0.0"));
    QVERIFY(rig.ListColumn("markerListModel", "name").isEmpty());
    const QString text = rig.MessageText(QStringLiteral("Loading Edits Failed"));
    QVERIFY2(
        text.contains(QString::fromStdString("\"" + FileOf("2.0") + "\" cannot be read")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("without edits")), qPrintable(text));
}

// A damaged older version is listed in View Past Logs, marked as damaged;
// choosing it says why, and it cannot be loaded.
SCENARIO_FLOW(aDamagedOlderVersionIsListedAsDamaged)
{
    VersionedShow show({ { 1, 0 }, { 1, 1 }, { 1, 2 } });
    show.CutShort("1.0"); // its header is whole: found once read through
    WriteBytes(show.folder / FileOf("1.1"), "not a changelog"); // found at once
    Rig rig(show.Options());
    mivo::qt::ChangelogManagerController* pastLogs = OpenPastLogs(rig);
    QVERIFY(pastLogs != nullptr);
    const mivo::qt::ChangelogListModel& list = *pastLogs->GetLocalModel();
    const auto damaged = [&list](int row) {
        // By the role's name, as the window's rows read it.
        return list.index(row).data(list.roleNames().key("damaged", -1)).toBool();
    };
    QTRY_COMPARE(list.rowCount(), 3);
    const int cut = LocalRow(*pastLogs, QStringLiteral("1.0"));
    const int garbage = LocalRow(*pastLogs, QStringLiteral("1.1"));
    QVERIFY(cut >= 0 && garbage >= 0);
    QVERIFY(damaged(garbage));
    QTRY_VERIFY(damaged(cut));
    QVERIFY(!damaged(LocalRow(*pastLogs, QStringLiteral("1.2"))));

    QVERIFY(ChooseLocalVersion(*pastLogs, QStringLiteral("1.0")));
    QObject* window = pastLogs->GetQmlObject();
    QObject* problem = window->findChild<QObject*>(QStringLiteral("problemText"));
    QVERIFY(problem != nullptr && problem->property("visible").toBool());
    const QString why = problem->property("text").toString();
    QVERIFY2(
        why.contains(QString::fromStdString("\"" + FileOf("1.0") + "\" cannot be read")), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("cut short")), qPrintable(why));
    QVERIFY(!window->findChild<QQuickItem*>(QStringLiteral("loadSelectedButton"))->isEnabled());
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.2"));
}

// A copy of version 1.0 beside it ("... (copy).logdata", as a file manager
// names one), one of the two cut short after its header: View Past Logs lists
// 1.0 once, readable, and Load Selected loads the intact file, whichever of the
// two was cut.
SCENARIO_FLOW(aCutShortCopyOfAVersionLeavesTheIntactOneToLoad)
{
    const std::string copy = std::string(kBaseName) + "-1.0 (copy).logdata";
    for (const bool copyIsCut : { true, false }) {
        VersionedShow show({ { 1, 0 }, { 1, 1 } });
        const std::string whole = ReadBytes(show.folder / FileOf("1.0"));
        WriteBytes(show.folder / copy, whole);
        WriteBytes(show.folder / (copyIsCut ? copy : FileOf("1.0")), whole.substr(0, whole.size() / 2));
        Rig rig(show.Options());
        QCOMPARE(rig.Player().GetLogVersion(), std::string("1.1"));
        const QPointer<mivo::qt::ChangelogManagerController> pastLogs = OpenPastLogs(rig);
        QVERIFY(pastLogs != nullptr);
        const mivo::qt::ChangelogListModel& list = *pastLogs->GetLocalModel();
        QTRY_COMPARE(list.rowCount(), 2);
        const int row = LocalRow(*pastLogs, QStringLiteral("1.0"));
        QVERIFY(row >= 0);
        // Once both are read through, the row stands for the intact file.
        const std::string intact = copyIsCut ? FileOf("1.0") : copy;
        QTRY_COMPARE(list.GetEntry(static_cast<std::size_t>(row))->fileName, intact);
        QVERIFY2(list.index(row).data(list.roleNames().key("problem", -1)).toString().isEmpty(),
            copyIsCut ? "the copy cut short" : "the version's own file cut short");

        QVERIFY(ChooseLocalVersion(*pastLogs, QStringLiteral("1.0")));
        QVERIFY(rig.Press(pastLogs->GetQmlObject(), QStringLiteral("loadSelectedButton")));
        rig.Settle();
        QTRY_COMPARE(rig.Player().GetLogVersion(), std::string("1.0"));
        QCOMPARE(Markers(rig), QStringList({ QStringLiteral("Marker 1.0") }));
        QCOMPARE(rig.MessageText(QStringLiteral("Changelog Load Failed")), QString());
    }
}

// An older version nested past the reader's bound (1001 levels), and a large
// file of nothing but opening brackets after its version: both are listed in
// View Past Logs marked as damaged, with the load's reason, while the main
// window goes on taking edits; neither can be loaded.
SCENARIO_FLOW(aDeeplyNestedVersionIsMarkedDamagedAndTheWindowKeepsAnswering)
{
    VersionedShow show({ { 1, 0 }, { 1, 1 } });
    WriteBytes(show.folder / FileOf("1.0"),
        R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "modified": 5, "later": )"
            + std::string(1000, '[') + std::string(1000, ']') + "}");
    // No "modified": the header is complete only at the file's end.
    WriteBytes(show.folder / FileOf("0.9"),
        R"({"dataVersion": 1, "version": {"major": 0, "minor": 9}, "later": )" + std::string(32 << 20, '['));
    Rig rig(show.Options());
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.1"));
    mivo::qt::ChangelogManagerController* pastLogs = OpenPastLogs(rig);
    QVERIFY(pastLogs != nullptr);
    // The main window takes an edit while the list is read.
    QVERIFY(AddMarker(rig, QStringLiteral("After")));
    QTRY_COMPARE(Markers(rig), QStringList({ QStringLiteral("After"), QStringLiteral("Marker 1.1") }));

    const mivo::qt::ChangelogListModel& list = *pastLogs->GetLocalModel();
    const int damagedRole = list.roleNames().key("damaged", -1);
    const int problemRole = list.roleNames().key("problem", -1);
    QTRY_COMPARE(list.rowCount(), 3);
    for (const char* version : { "0.9", "1.0" }) {
        const int row = LocalRow(*pastLogs, QString::fromLatin1(version));
        QVERIFY2(row >= 0, version);
        QTRY_VERIFY2(list.index(row).data(damagedRole).toBool(), version);
        const QString why = list.index(row).data(problemRole).toString();
        QVERIFY2(why.contains(QString::fromStdString("\"" + FileOf(version) + "\" cannot be read")),
            qPrintable(why));
        QVERIFY2(why.contains(QStringLiteral("nested more than 1000 levels deep")), qPrintable(why));
    }
    QVERIFY(!list.index(LocalRow(*pastLogs, QStringLiteral("1.1"))).data(damagedRole).toBool());

    QVERIFY(ChooseLocalVersion(*pastLogs, QStringLiteral("1.0")));
    QVERIFY(
        !pastLogs->GetQmlObject()->findChild<QQuickItem*>(QStringLiteral("loadSelectedButton"))->isEnabled());
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.1"));
}

// An intact older version on a disk that fails to read it past its first 64
// KiB (its header reads): View Past Logs lists it as unreadable, not damaged,
// and choosing it gives the system's reason.
SCENARIO_FLOW(aVersionWhoseReadFailsIsListedAsUnreadableNotDamaged)
{
    if (!fs_faults::Loaded()) {
        QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
    }
    VersionedShow show({ { 1, 0 }, { 1, 1 } });
    // Longer than the piece the disk gives, with a text across its end.
    std::string bytes = ReadBytes(show.folder / FileOf("1.0"));
    bytes.insert(bytes.rfind('}'), ", \"notes\": \"" + std::string(100'000, 'n') + "\"");
    WriteBytes(show.folder / FileOf("1.0"), bytes);
    fs_faults::FailReadsOf(FileOf("1.0").c_str());
    const auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
    Rig rig(show.Options());
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.1"));

    mivo::qt::ChangelogManagerController* pastLogs = OpenPastLogs(rig);
    QVERIFY(pastLogs != nullptr);
    const mivo::qt::ChangelogListModel& list = *pastLogs->GetLocalModel();
    QTRY_COMPARE(list.rowCount(), 2);
    const int row = LocalRow(*pastLogs, QStringLiteral("1.0"));
    QVERIFY(row >= 0);
    const auto role
        = [&list, row](const char* name) { return list.index(row).data(list.roleNames().key(name, -1)); };
    QTRY_VERIFY(!role("problem").toString().isEmpty());
    QVERIFY(!role("damaged").toBool());
    QVERIFY(ChooseLocalVersion(*pastLogs, QStringLiteral("1.0")));
    QObject* window = pastLogs->GetQmlObject();
    auto* view = window->findChild<QObject*>(QStringLiteral("localList"))
                     ->findChild<QQuickItem*>(QStringLiteral("listView"));
    QQuickItem* shownRow = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, shownRow), Q_ARG(int, row));
    QVERIFY(shownRow != nullptr);
    QCOMPARE(shownRow->findChild<QObject*>(QStringLiteral("modifiedText"))->property("text").toString(),
        QStringLiteral("Unreadable"));
    const QString why
        = window->findChild<QObject*>(QStringLiteral("problemText"))->property("text").toString();
    QCOMPARE(why,
        QString::fromStdString(
            "The changelog file \"" + FileOf("1.0") + "\" could not be read: " + std::strerror(EIO) + "."));
    QVERIFY(!window->findChild<QQuickItem*>(QStringLiteral("loadSelectedButton"))->isEnabled());
}

// The newest version on a disk that fails to read it at the start: the show
// opens on the version before, and the notice gives the system's reason and
// never calls the file damaged; once the disk reads again, the next start
// opens the newest.
SCENARIO_FLOW(aNewestVersionWhoseReadFailsIsNotCalledDamaged)
{
    if (!fs_faults::Loaded()) {
        QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
    }
    VersionedShow show({ { 1, 0 }, { 1, 1 } });
    const std::string newest = ReadBytes(show.folder / FileOf("1.1"));
    fs_faults::FailReadsOf(FileOf("1.1").c_str(), 0);
    auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
    Rig rig(show.Options());
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.0"));
    const QString text = rig.MessageText(QStringLiteral("Loading Edits Failed"));
    QVERIFY2(text.contains(QString::fromStdString(
                 "\"" + FileOf("1.1") + "\" could not be read: " + std::strerror(EIO) + ".")),
        qPrintable(text));
    QVERIFY2(
        text.contains(QStringLiteral("The file that could not be read is left in the show folder as it is")),
        qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("damaged")), qPrintable(text));

    healed.dismiss();
    fs_faults::FailReadsOf("");
    QCOMPARE(ReadBytes(rig.ShowFolder() / FileOf("1.1")), newest);
    rig.Restart();
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.1"));
    QVERIFY(rig.MessageText(QStringLiteral("Loading Edits Failed")).isEmpty());
}

// The team's newest version on a disk that fails to read it at a start (the
// only one, or the newer of two): the show opens on what reads and says that
// no save writes a version after it. A marker saved then makes no version: the
// window says why and where the edits are kept. The next start without the
// fault opens the team's version with every edit of it and names the kept
// edits; View Past Logs opens them, and Save makes them the newest version.
SCENARIO_FLOW(aNewestVersionThatCannotBeReadIsNotHiddenByASave)
{
    if (!fs_faults::Loaded()) {
        QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
    }
    struct Case {
        const char* what;
        std::vector<cmn::MIVOVersion> versions;
        const char* unread;
        const char* opened;
        QStringList markersAfterLoad;
        const char* savedAs;
    };
    const Case cases[] = {
        { "the only version", { { 1, 0 } }, "1.0", "0.0", { QStringLiteral("Unsaved") }, "1.1" },
        { "the newer of two", { { 1, 0 }, { 1, 1 } }, "1.1", "1.0",
            { QStringLiteral("Unsaved"), QStringLiteral("Marker 1.0") }, "1.2" },
    };
    const std::string kept = "Unsaved edits 1.kept";
    for (const Case& c : cases) {
        qInfo() << c.what;
        VersionedShow show(c.versions);
        std::vector<std::string> teamsFiles;
        for (const cmn::MIVOVersion& version : c.versions) {
            teamsFiles.push_back(FileOf(version.GetAsString().c_str()));
        }
        const std::string teams = ReadBytes(show.folder / FileOf(c.unread));
        fs_faults::FailReadsOf(FileOf(c.unread).c_str(), 0);
        auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
        Rig rig(show.Options());
        QCOMPARE(rig.Player().GetLogVersion(), std::string(c.opened));
        const QString notice = rig.MessageText(QStringLiteral("Loading Edits Failed"));
        QVERIFY2(notice.contains(QStringLiteral("no save writes a version after it")), qPrintable(notice));
        QVERIFY2(
            !notice.contains(QStringLiteral("a save writes a new version after it")), qPrintable(notice));
        // Read, as a user does.
        QVERIFY(rig.Press(rig.ShownMessage(), QStringLiteral("okayButton")));
        rig.Settle();

        QVERIFY(AddMarker(rig, QStringLiteral("Unsaved")));
        QVERIFY(rig.Press(QStringLiteral("edit_save")));
        rig.Settle();
        const QString said = rig.MessageText(QStringLiteral("Save Failed"));
        QVERIFY2(
            said.contains(QStringLiteral("version %1 could not be read when the show opened").arg(c.unread)),
            qPrintable(said));
        QVERIFY2(said.contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(said));
        QVERIFY2(said.contains(QString::fromStdString("\"" + kept + "\"")), qPrintable(said));
        QCOMPARE(mivo_test::ChangelogFileNames(rig.ShowFolder()), teamsFiles);
        QVERIFY(fs::is_regular_file(rig.ShowFolder() / kept));
        QVERIFY(rig.Controller().HasUnsavedEdits());
        QVERIFY(SaveEnabled(rig));

        healed.dismiss();
        fs_faults::FailReadsOf("");
        QCOMPARE(ReadBytes(rig.ShowFolder() / FileOf(c.unread)), teams);
        rig.Restart();
        QCOMPARE(rig.Player().GetLogVersion(), std::string(c.unread));
        QCOMPARE(Markers(rig), QStringList({ QStringLiteral("Marker %1").arg(c.unread) }));
        // Every edit of the team's: what plays is the version's file.
        CL::ChangeLog teamsEdits((rig.ShowFolder() / FileOf(c.unread)).string(), {});
        QVERIFY(rig.Player().GetChangeLogEditor()->GetChangeLog() == teamsEdits);
        QVERIFY(rig.MessageText(QStringLiteral("Loading Edits Failed")).isEmpty());
        const QString offered = rig.MessageText(QStringLiteral("Unsaved Edits Kept"));
        QVERIFY2(offered.contains(QString::fromStdString("\"" + kept + "\"")), qPrintable(offered));
        QVERIFY2(offered.contains(QStringLiteral("View Past Logs")), qPrintable(offered));

        mivo::qt::ChangelogManagerController* pastLogs = OpenPastLogs(rig);
        QVERIFY(pastLogs != nullptr);
        QVERIFY(ChooseLocalVersion(*pastLogs, QStringLiteral("Unsaved 1")));
        QVERIFY(rig.Press(pastLogs->GetQmlObject(), QStringLiteral("loadSelectedButton")));
        rig.Settle();
        QCOMPARE(Markers(rig), c.markersAfterLoad);
        QCOMPARE(rig.Player().GetLogVersion(), std::string(c.unread));
        QVERIFY(SaveEnabled(rig));
        QVERIFY(rig.Press(QStringLiteral("edit_save")));
        rig.Settle();
        QCOMPARE(rig.Player().GetLogVersion(), std::string(c.savedAs));
        QVERIFY(!fs::exists(rig.ShowFolder() / kept));
        QCOMPARE(ReadBytes(rig.ShowFolder() / FileOf(c.unread)), teams);
    }
}

// The team's newest version cannot be read, and the user closes the window
// with "Save and Close": no version is written, the program stays open and
// says why, and the edits are kept for the next start.
SCENARIO_FLOW(saveAndCloseWhileTheNewestVersionCannotBeReadWritesNoVersion)
{
    if (!fs_faults::Loaded()) {
        QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
    }
    VersionedShow show({ { 1, 0 } });
    QTemporaryDir home;
    scenario::RigOptions options = show.Options();
    options.home = home.path().toStdString();
    const fs::path installed = scenario::InstallShow(options);
    fs_faults::FailReadsOf(FileOf("1.0").c_str(), 0);
    const auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
    scenario::Program program(options.home);
    mivo::qt::MusicalMainController* main = program.MainWindow();
    QVERIFY(main != nullptr);
    QSignalSpy created(main, &mivo::qt::MusicalMainController::controllerCreated);
    const auto last = [&created](const char* name) { return LastCreated(created, name); };
    QObject* window = main->GetQmlObject();
    // The start's notice of the version that could not be read, read.
    QCOMPARE(main->GetDialogController()->GetQmlObject()->property("title").toString(),
        QStringLiteral("Loading Edits Failed"));
    QVERIFY(scenario::PressIn(main->GetDialogController()->GetQmlObject(), QStringLiteral("okayButton")));
    QVERIFY(scenario::PressIn(window, QStringLiteral("edit_marker")));
    auto* tool = qobject_cast<mivo::qt::EditToolController*>(last("MarkerTool"));
    QVERIFY(tool != nullptr);
    tool->GetQmlObject()->setProperty("strValue", QStringLiteral("Unsaved")); // typed in
    QVERIFY(scenario::PressIn(tool->GetQmlObject(), QStringLiteral("okButton")));
    QTRY_VERIFY(main->HasUnsavedEdits());

    auto* mainWindow = qobject_cast<QWindow*>(window);
    const auto closeAndAsk = [&program, mainWindow]() -> QObject* {
        if (scenario::Program::EndsAfter([mainWindow] { mainWindow->close(); }, 300)) {
            return nullptr;
        }
        mivo::qt::InputDialogController* prompt = program.Launcher().GetSavePrompt();
        return prompt == nullptr ? nullptr : prompt->GetQmlObject();
    };
    QObject* promptWindow = closeAndAsk();
    QVERIFY(promptWindow != nullptr);
    // What the prompt says is what comes of each answer.
    const auto asked = [&promptWindow] { return promptWindow->property("text").toString(); };
    QVERIFY2(asked().contains(QStringLiteral("version 1.0 could not be read when the show opened")),
        qPrintable(asked()));
    QVERIFY2(asked().contains(QStringLiteral("Save and Close keeps them in a file of the show folder")),
        qPrintable(asked()));
    QVERIFY(!scenario::Program::EndsAfter(
        [promptWindow] { QVERIFY(scenario::PressIn(promptWindow, QStringLiteral("okayButton"))); }, 500));
    QTRY_COMPARE(main->GetDialogController()->GetQmlObject()->property("title").toString(),
        QStringLiteral("Save Failed"));
    // The window's text is escaped for its styled text.
    const QString said = main->GetDialogController()->GetQmlObject()->property("text").toString();
    QVERIFY2(said.contains(QStringLiteral("&quot;Unsaved edits 1.kept&quot;")), qPrintable(said));
    QCOMPARE(mivo_test::ChangelogFileNames(installed), std::vector<std::string>({ FileOf("1.0") }));
    QVERIFY(fs::is_regular_file(installed / "Unsaved edits 1.kept"));
    QVERIFY(mainWindow->isVisible());

    // Closed again: the edits are in that file, and stay there.
    QVERIFY(scenario::PressIn(main->GetDialogController()->GetQmlObject(), QStringLiteral("okayButton")));
    promptWindow = closeAndAsk();
    QVERIFY(promptWindow != nullptr);
    QVERIFY2(
        asked().contains(QStringLiteral("They are kept in \"Unsaved edits 1.kept\"")), qPrintable(asked()));
    QVERIFY2(!asked().contains(QStringLiteral("lost")), qPrintable(asked()));
    QVERIFY(!scenario::Program::EndsAfter(
        [promptWindow] { QVERIFY(scenario::PressIn(promptWindow, QStringLiteral("negateButton"))); }, 300));
    // An edit after them is not in it.
    QVERIFY(scenario::PressIn(window, QStringLiteral("edit_marker")));
    tool = qobject_cast<mivo::qt::EditToolController*>(last("MarkerTool"));
    QVERIFY(tool != nullptr);
    tool->GetQmlObject()->setProperty("strValue", QStringLiteral("Later")); // typed in
    QVERIFY(scenario::PressIn(tool->GetQmlObject(), QStringLiteral("okButton")));
    promptWindow = closeAndAsk();
    QVERIFY(promptWindow != nullptr);
    QVERIFY2(
        asked().contains(QStringLiteral("what was edited since it was last kept in \"Unsaved edits 1.kept\" "
                                        "is lost")),
        qPrintable(asked()));
    QVERIFY(scenario::Program::EndsAfter(
        [promptWindow] { QVERIFY(scenario::PressIn(promptWindow, QStringLiteral("cancelButton"))); }, 5000));
    QVERIFY(fs::is_regular_file(installed / "Unsaved edits 1.kept"));
}

// Version 1.0 made private (0600) by its owner: an edit saved makes 1.1,
// private as well, with every edit of 1.0 and the new one.
SCENARIO_FLOW(aPrivateVersionsNextVersionIsPrivate)
{
    VersionedShow show({ { 1, 0 } });
    Rig rig(show.Options());
    const fs::path first = rig.ShowFolder() / FileOf("1.0");
    fs::permissions(first, fs::perms::owner_read | fs::perms::owner_write);
    QVERIFY(AddMarker(rig, QStringLiteral("After")));
    QVERIFY(rig.Press(QStringLiteral("edit_save")));
    rig.Settle();
    QCOMPARE(rig.Player().GetLogVersion(), std::string("1.1"));
    const fs::path next = rig.ShowFolder() / FileOf("1.1");
    QCOMPARE(fs::status(next).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const CL::ChangeLog before(first.string(), {});
    const CL::ChangeLog after(next.string(), {});
    for (const auto& [number, song] : before.GetSongLogs()) {
        const CL::SongLog* saved = after.FindSongLog(number);
        QVERIFY2(saved != nullptr, number.c_str());
        for (const cmn::MivoEvent* event : song.GetEvents()) {
            const auto& events = saved->GetEvents();
            QVERIFY2(std::any_of(events.begin(), events.end(),
                         [event](const cmn::MivoEvent* other) { return *other == *event; }),
                number.c_str());
        }
    }
    QCOMPARE(Markers(rig), QStringList({ QStringLiteral("After"), QStringLiteral("Marker 1.0") }));
}

// The show folder renamed away while the show is open: Save says which file it
// was to write, in which folder.
SCENARIO_FLOW(aSaveIntoAFolderThatHasGoneNamesTheFileAndFolder)
{
    VersionedShow show({ { 1, 0 } });
    Rig rig(show.Options());
    QVERIFY(AddMarker(rig, QStringLiteral("Unsaved")));
    const fs::path folder = rig.ShowFolder();
    fs::rename(folder, folder.parent_path() / "Renamed");
    QVERIFY(rig.Press(QStringLiteral("edit_save")));
    rig.Settle();
    fs::rename(folder.parent_path() / "Renamed", folder);
    QVERIFY(rig.MessageTitles().contains(QStringLiteral("Save Failed")));
    const QString text = rig.MessageText(QStringLiteral("Save Failed"));
    QVERIFY2(text.contains(QString::fromStdString(
                 "\"" + FileOf("1.1") + "\" in the folder \"" + folder.string() + "\"")),
        qPrintable(text));
    // In the system's words for a missing folder (whatever the language).
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(text));
    QVERIFY(rig.Controller().HasUnsavedEdits());
    // The edits are still unsaved, so Save can be pressed again once the folder is back.
    QVERIFY(SaveEnabled(rig));
}

// Started as a user starts it: an edit not saved, another version loaded
// without saving it; closing the window then ends the program without asking,
// as nothing is unsaved any more.
SCENARIO_FLOW(afterASwitchWithoutSavingQuittingAsksNothing)
{
    VersionedShow show({ { 0, 1 }, { 0, 2 } });
    QTemporaryDir home;
    scenario::RigOptions options = show.Options();
    options.home = home.path().toStdString();
    const fs::path installed = scenario::InstallShow(options);
    scenario::Program program(options.home);
    mivo::qt::MusicalMainController* main = program.MainWindow();
    QVERIFY(main != nullptr);
    QSignalSpy created(main, &mivo::qt::MusicalMainController::controllerCreated);
    const auto last = [&created](const char* name) { return LastCreated(created, name); };
    QObject* window = main->GetQmlObject();

    QVERIFY(scenario::PressIn(window, QStringLiteral("edit_marker")));
    auto* tool = qobject_cast<mivo::qt::EditToolController*>(last("MarkerTool"));
    QVERIFY(tool != nullptr);
    tool->GetQmlObject()->setProperty("strValue", QStringLiteral("Unsaved")); // typed in
    QVERIFY(scenario::PressIn(tool->GetQmlObject(), QStringLiteral("okButton")));
    QTRY_VERIFY(main->HasUnsavedEdits());

    QVERIFY(scenario::TriggerIn(window, "viewPastLogsAction"));
    auto* pastLogs = qobject_cast<mivo::qt::ChangelogManagerController*>(last("ChangelogManager"));
    QVERIFY(pastLogs != nullptr);
    QVERIFY(ChooseLocalVersion(*pastLogs, QStringLiteral("0.1")));
    QVERIFY(scenario::PressIn(pastLogs->GetQmlObject(), QStringLiteral("loadSelectedButton")));
    auto* prompt = qobject_cast<mivo::qt::InputDialogController*>(last("UnsavedChanges"));
    QVERIFY2(prompt != nullptr, "the switch asked nothing");
    QVERIFY(scenario::PressIn(prompt->GetQmlObject(), QStringLiteral("cancelButton")));
    QTRY_COMPARE(main->GetPlayer()->GetLogVersion(), std::string("0.1"));
    QVERIFY(!main->HasUnsavedEdits());

    auto* mainWindow = qobject_cast<QWindow*>(window);
    QVERIFY(scenario::Program::EndsAfter([mainWindow] { mainWindow->close(); }));
    QCOMPARE(
        mivo_test::ChangelogFileNames(installed), std::vector<std::string>({ FileOf("0.1"), FileOf("0.2") }));
}

// On an Egyptian Arabic desktop the Event Log Manager writes its versions and
// times in the desktop's digits, as the main window writes the log's version,
// and they read left to right as the rest of the window.
SCENARIO_FLOW(anArabicDesktopListsTheVersionsInItsDigits)
{
    scenario::DesktopLocale desktop("ar_EG");
    VersionedShow show({ { 1, 0 }, { 1, 1 } });
    Rig rig(show.Options());
    mivo::qt::ChangelogManagerController* pastLogs = OpenPastLogs(rig);
    QVERIFY(pastLogs != nullptr);
    const mivo::qt::ChangelogListModel& list = *pastLogs->GetLocalModel();
    QTRY_COMPARE(list.rowCount(), 2);
    auto* window = qobject_cast<QQuickWindow*>(pastLogs->GetQmlObject());
    QVERIFY(window != nullptr);
    QTRY_VERIFY(window->isVisible());
    auto* view = window->findChild<QObject*>(QStringLiteral("localList"))
                     ->findChild<QQuickItem*>(QStringLiteral("listView"));
    QVERIFY(view != nullptr);

    static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
    static const QRegularExpression arabicDigit(QStringLiteral("[\u0660-\u0669]"));
    QStringList versions;
    for (int row = 0; row < list.rowCount(); ++row) {
        QQuickItem* shownRow = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, shownRow), Q_ARG(int, row));
        QVERIFY(shownRow != nullptr);
        for (const char* name : { "versionText", "modifiedText" }) {
            const QObject* shown = shownRow->findChild<QObject*>(QString::fromLatin1(name));
            QVERIFY2(shown != nullptr, name);
            const QString text = shown->property("text").toString();
            QVERIFY2(text.contains(arabicDigit) && !text.contains(latinDigit), qPrintable(text));
            // "Oct ٢٧ ٢٠٢٢ ٠٦:٠٠ PM", its numbers in their order.
            QVERIFY2(scenario::ReadsLeftToRight(text), qPrintable(text));
        }
        versions << shownRow->findChild<QObject*>(QStringLiteral("versionText"))->property("text").toString();
    }
    // The version the main window says is loaded is one of them, written alike.
    const QString loaded = rig.Find(QStringLiteral("logVersionLabel"))->property("text").toString();
    QVERIFY2(loaded.startsWith(QStringLiteral("Log v")) && versions.contains(loaded.mid(5)),
        qPrintable(loaded + QLatin1Char(' ') + versions.join(QLatin1Char(' '))));
    // The files are still found by their own names.
    QVERIFY(LocalRow(*pastLogs, QStringLiteral("1.0")) >= 0);
}

// A version whose file name gives no minor part ("Lantern Street-2.logdata",
// as a service may name one) is version 2.0 to every start: an older version
// loaded, edited and saved is numbered after it, and the next start opens
// those edits rather than the version without them.
SCENARIO_FLOW(aSaveIsNumberedAfterAVersionNamedWithoutItsMinorPart)
{
    VersionedShow show({ { 1, 0 }, { 2, 0 } });
    const std::string unnumbered = std::string(kBaseName) + "-2.logdata";
    fs::rename(show.folder / FileOf("2.0"), show.folder / unnumbered);
    Rig rig(show.Options());
    QCOMPARE(Markers(rig), QStringList({ QStringLiteral("Marker 2.0") }));

    mivo::qt::ChangelogManagerController* pastLogs = OpenPastLogs(rig);
    QVERIFY(pastLogs != nullptr);
    QVERIFY(ChooseLocalVersion(*pastLogs, QStringLiteral("1.0")));
    QVERIFY(rig.Press(pastLogs->GetQmlObject(), QStringLiteral("loadSelectedButton")));
    rig.Settle();
    QCOMPARE(Markers(rig), QStringList({ QStringLiteral("Marker 1.0") }));
    QVERIFY(AddMarker(rig, QStringLiteral("After")));
    QVERIFY(rig.Press(QStringLiteral("edit_save")));
    rig.Settle();
    QCOMPARE(mivo_test::ChangelogFileNames(rig.ShowFolder()),
        std::vector<std::string>({ FileOf("1.0"), FileOf("2.1"), unnumbered }));

    rig.Restart();
    QCOMPARE(rig.Player().GetLogVersion(), std::string("2.1"));
    QCOMPARE(Markers(rig), QStringList({ QStringLiteral("After"), QStringLiteral("Marker 1.0") }));
}
