// The main window's edit tools, saves, shares and changelog versions over the
// demo show, with players that record what they play; shares against the test
// web service.
#include "ChangelogFileNames.h"
#include "ChangelogManagerController.h"
#include "DialogController.h"
#include "EditController.h"
#include "EditModel.h"
#include "EditToolController.h"
#include "FileSystemFaults.h"
#include "InputDialogController.h"
#include "InstalledShow.h"
#include "MusicalMainController.h"
#include "NetworkingTestShow.h"
#include "RecordingProduct.h"
#include "ShowManager.h"
#include "SongListModel.h"
#include "TimeRegionController.h"
#include "TimelineController.h"
#include "WebServiceProcess.h"

#include <mivo_bellwyn2/Bellwyn2Interface.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_networking_http/networking/ShowCredentials.h>
#include <mivo_player_core/Interface.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Pulls in the two QML plugins linked into the test program, so the engine made in init (import
// path qrc:/qt/qml) can resolve the window's QML modules without looking for them on disk.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using main_window_test::RecordingProduct;
using mivo::qt::EditToolController;
using mivo::qt::MusicalMainController;
namespace fs = std::filesystem;

namespace {

// A changelog of that version; with `song`, that song skipped (attacca state 2).
QByteArray ChangelogBytes(std::uint16_t major, std::uint16_t minor, const std::string& skippedSong = {})
{
    // The changelog is written through its own writer into a throwaway folder and read back, so
    // the bytes are what the product itself writes; the folder and its file go when `dir` leaves
    // scope at the return.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("x.logdata")).toStdString();
    CL::ChangeLog changelog;
    // For example (3, 0) gives version 3.0, which the tests serve under names such as
    // "Lantern-3.0.logdata".
    changelog.SetVersion(cmn::MIVOVersion(major, minor));
    // With no song given, no attacca state is set. The tests pass "10", so the song list then
    // shows song 10 as "x" once this version is loaded.
    if (!skippedSong.empty()) {
        changelog.SetAttacca(skippedSong, 2);
    }
    // The modification time is given a fixed value here rather than left to the changelog's
    // default.
    changelog.SetModificationTime(1000);
    changelog.WriteToFile(path);
    QFile file(QString::fromStdString(path));
    // If the file cannot be opened, readAll returns an empty array and the caller gets no bytes.
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

std::string ReadFile(const fs::path& path)
{
    // Binary mode, so the bytes come back exactly as written and byte-for-byte comparisons of
    // changelogs hold.
    std::ifstream in(path, std::ios::binary);
    // Reads to end of file in one go; a file that does not exist gives an empty string, because
    // the failed stream's iterator is already at its end.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const QByteArray& bytes)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the caller's next line reads the folder.
    std::ofstream(path, std::ios::binary) << bytes.toStdString();
}

// The changelog files of a show folder, by name, with their bytes.
std::map<std::string, std::string> Changelogs(const fs::path& folder)
{
    // Keyed by file name in a sorted map, so two snapshots compare equal regardless of listing
    // order. Only files directly in the folder with the ".logdata" extension count; kept edits
    // (".kept") are left out.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".logdata") {
            files[entry.path().filename().string()] = ReadFile(entry.path());
        }
    }
    return files;
}

// True when the player's changelog panel holds an event with exactly this code and start tick,
// e.g. code 'B' (a Cut) at the cut's first tick. Used before and after an action to tell whether
// the edit exists.
bool HasEvent(Interface& player, unsigned char code, unsigned start)
{
    // Each test calls this again after the action, so every check sees the panel's current events.
    for (const auto& event : player.GetChangeLogPanelEvents()) {
        if (event->code() == code && event->start() == start) {
            return true;
        }
    }
    return false;
}

// A real click on the tool window's OK button.
bool ClickOk(EditToolController& tool)
{
    // No window, no child named "okButton", a hidden window or one that never gets exposed all
    // give false, so the caller's QVERIFY fails rather than the click going nowhere.
    auto* window = qobject_cast<QQuickWindow*>(tool.GetQmlObject());
    auto* ok = window == nullptr ? nullptr : window->findChild<QQuickItem*>(QStringLiteral("okButton"));
    if (ok == nullptr || !window->isVisible() || !QTest::qWaitForWindowExposed(window)) {
        return false;
    }
    // Clicks the centre of the button: for an 80 x 30 button the item point (40, 15) is mapped
    // into the window's scene coordinates and sent as a real mouse press and release.
    QTest::mouseClick(
        window, Qt::LeftButton, {}, ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
    return true;
}

// A player that, once it has moved to the changelog `losingAt` names (on the
// GUI thread), leaves a plain file where its show folder was: whatever lists the
// folder after that load fails. `Restore()` puts the folder back.
class FolderLosingPlayer : public mivo::Bellwyn2Interface {
public:
    using Bellwyn2Interface::Bellwyn2Interface;

    // The changelog file name that sets the trap off; empty means the player behaves like its base
    // class. It is cleared when it fires, so it fires at most once.
    std::string losingAt;
    // The show folder to take away; the product sets it to the folder the player was made for.
    fs::path folder;

    // Each caller that reaches the player through here checks the trap first. Only a call on the
    // application's main thread, with the player already on the named changelog, moves the folder;
    // calls from other threads pass straight through.
    Player& GetPlayer() override
    {
        if (!losingAt.empty() && QThread::currentThread() == QCoreApplication::instance()->thread()
            && GetChangelogFilename() == losingAt) {
            // Cleared before the folder moves, so a later call does nothing, and the test reads an
            // empty `losingAt` as proof that the trap fired.
            losingAt.clear();
            // The folder is renamed rather than deleted so Restore can bring it back whole; a
            // plain file then takes its name, so listing that path fails instead of finding an
            // empty folder.
            fs::rename(folder, Away());
            std::ofstream(folder) << "not a folder";
        }
        // Whether or not the trap fired, the caller still gets the real player.
        return Bellwyn2Interface::GetPlayer();
    }

    // A no-op when the trap never fired (nothing under the away name), so the test can call it
    // unconditionally. The placeholder file must go first, or the rename back would meet it.
    void Restore()
    {
        if (fs::exists(Away())) {
            fs::remove(folder);
            fs::rename(Away(), folder);
        }
    }

private:
    // concat appends without a separator: a folder "/tmp/x/demo_show" is kept as
    // "/tmp/x/demo_show.away". The copy keeps `folder` itself unchanged.
    fs::path Away() const { return fs::path(folder).concat(".away"); }
};

// Makes every player a FolderLosingPlayer and remembers the last one made, so a test can arm its
// trap once the controller has its player.
class FolderLosingProduct : public RecordingProduct {
public:
    // Not owning: the player belongs to whoever receives the returned pointer, and this stays
    // valid only while that player lives.
    FolderLosingPlayer* player = nullptr;

protected:
    std::unique_ptr<Interface> MakePlayer(const std::string& showFolder, const std::string& dataFolder,
        std::shared_ptr<mivo::PlayerOscCallback> oscCallback, BellwynPlayerOptions options) override
    {
        // Built with the same show folder, data folder, callback and options the product would
        // give its own player, so only the trap differs.
        auto made = std::make_unique<FolderLosingPlayer>(
            showFolder, dataFolder, std::move(oscCallback), std::move(options));
        made->folder = showFolder;
        player = made.get();
        return made;
    }
};

} // namespace

// Each test gets a fresh temporary data folder, QML engine and recording product in init; Make
// then builds the main window's controller on them, and `created` records each tool controller the
// window makes afterwards.
class MainWindowEditsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Everything a test writes, the data folder included, lies under this folder and goes with
        // it in cleanup.
        workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(workDir->isValid());
        // Points the per-user data location into the temporary folder; the helpers below take the
        // product's data folder to be "data/bellwyn" under it, so no test touches the real user's
        // shows.
        qputenv("XDG_DATA_HOME", workDir->filePath(QStringLiteral("data")).toLocal8Bit());
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // A new product per test, so its clock and count of players made start afresh.
        product = std::make_unique<RecordingProduct>();
    }

    void cleanup()
    {
        // The spy and the controller go before the engine because the controller was built on the
        // engine and the product, which must outlive it.
        created.reset();
        controller.reset();
        // Runs the deleteLater calls queued during the test while the engine still exists, so QML
        // objects are not deleted after their engine is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine.reset();
        product.reset();
        if (service) {
            // The share token must never appear in the web service's output, whatever the test
            // did.
            QVERIFY(service->Output().indexOf(networking_test::kToken) == -1);
        }
        service.reset();
        // Removed last, once no object is left that could still write into it.
        workDir.reset();
    }

    // The window's edit buttons carry the selection's ticks; each opens its tool
    // on the bars there.
    void eachEditButtonOpensItsToolAtTheSelection_data()
    {
        // `signal` is the window's QML signal, `tool` the name the controller reports for the tool
        // it creates, and `region` whether the signal carries a start and an end tick or a start
        // alone.
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("region");
        QTest::newRow("caesura") << "caesuraButtonPressed"
                                 << "CaesuraTool" << false;
        QTest::newRow("marker") << "markerButtonPressed"
                                << "MarkerTool" << false;
        QTest::newRow("click") << "clickButtonPressed"
                               << "ClickTool" << true;
        QTest::newRow("cut") << "cutButtonPressed"
                             << "CutTool" << true;
        QTest::newRow("repeat") << "repeatButtonPressed"
                                << "RepeatTool" << true;
        QTest::newRow("skip") << "skipButtonPressed"
                              << "SkipTool" << true;
        QTest::newRow("tempo") << "tempoButtonPressed"
                               << "TempoTool" << true;
        QTest::newRow("transpose") << "transposeButtonPressed"
                                   << "TransposeTool" << true;
        QTest::newRow("vamp") << "vampButtonPressed"
                              << "VampTool" << true;
    }

    // Raises the window's own button signal by name, as the QML does, so the route from signal to
    // tool is what is tested rather than the controller's handler alone.
    void eachEditButtonOpensItsToolAtTheSelection()
    {
        QFETCH(QString, signal);
        QFETCH(QString, tool);
        QFETCH(bool, region);
        // Make builds the window; the spy in `created` starts recording from here.
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // Bars 2 to 4 of the current song; with a song starting at tick 0 that is ticks 3840 to
        // 7680.
        const auto [start, end] = Selection();
        const QByteArray name = signal.toLatin1();
        if (region) {
            // Region tools take both ends of the selection.
            QVERIFY(
                QMetaObject::invokeMethod(Window(), name.constData(), Q_ARG(int, start), Q_ARG(int, end)));
        } else {
            QVERIFY(QMetaObject::invokeMethod(Window(), name.constData(), Q_ARG(int, start)));
        }
        // The latest tool created under that name; null fails the test.
        auto* opened = qobject_cast<EditToolController*>(Created(tool));
        QVERIFY(opened != nullptr);
        QObject* window = opened->GetQmlObject();
        QVERIFY(window->property("visible").toBool());
        // The click tool's bar is computed with the two flags of GetBarBeatByTick the other way
        // round from the other tools, and the expected text follows the same choice.
        const bool click = tool == QLatin1String("ClickTool");
        const auto expected = player->GetBarBeatByTick(start, !click, click);
        // The tool's "in" field must show the bar number the player gives for the selection's
        // start.
        QCOMPARE(
            window->findChild<QObject*>(QStringLiteral("inBarInput"))->property("displayText").toString(),
            QString::fromStdString(expected.bar_number()));
        // Only region tools have an "out" field, which must show the bar of the selection's end.
        if (region) {
            const auto expectedEnd = player->GetBarBeatByTick(end, !click, click);
            QCOMPARE(window->findChild<QObject*>(QStringLiteral("outBarInput"))
                         ->property("displayText")
                         .toString(),
                QString::fromStdString(expectedEnd.bar_number()));
        }
    }

    void okOnTheCutToolMakesTheEditThatThePlayerPlays()
    {
        // The handler is called directly here; the tool then has to be confirmed with a real OK
        // click.
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        auto* cut = qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")));
        QVERIFY(cut != nullptr);
        // Opening the tool alone makes no edit: no Cut event exists at the start bar yet.
        QVERIFY(!HasEvent(*player, 'B', player->GetBarBeatByTick(start).tick));
        QVERIFY(ClickOk(*cut));
        // Polled, because the edit reaches the player's event list only after the event loop has
        // run.
        QTRY_VERIFY(HasEvent(*player, 'B', player->GetBarBeatByTick(start).tick));
        // The new Cut is unsaved until a save.
        QVERIFY(controller->HasUnsavedEdits());
        // Played from just before the cut, the player leaves its start for its end.
        player->Seek(player->GetBarBeatByTick(start).tick - 1);
        // The recording player runs on the manual clock, so nothing plays until the clock is
        // moved.
        player->Play();
        // Two seconds of the manual clock; false means the clock could not be moved, which fails
        // the test.
        QVERIFY(product->Clock()->AdvanceBySeconds(2.0));
        // Having started one tick before the cut, the playhead reaching the cut's end shows it
        // jumped over the cut region.
        QTRY_VERIFY(player->GetTickIndex() >= player->GetBarBeatByTick(end).tick);
        // The recorder must hold at least one note-on, so the player really played after the jump.
        QTRY_VERIFY(RecordingProduct::NoteOns(*player) > 0);
    }

    // Without a selection the window gives the playhead twice: the tool opens on
    // the bar there, and its OK makes the edit rather than a refusal.
    void aRegionToolOpenedAtThePlayheadTakesItsBarAndOkMakesTheEdit()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // The playhead's tick, passed as both start and end, which is what the window sends with
        // nothing selected.
        const int at = static_cast<int>(player->GetCurrentStartTickIndex());
        QVERIFY(QMetaObject::invokeMethod(Window(), "repeatButtonPressed", Q_ARG(int, at), Q_ARG(int, at)));
        auto* repeat = qobject_cast<EditToolController*>(Created(QStringLiteral("RepeatTool")));
        QVERIFY(repeat != nullptr);
        // One bar of 1920 ticks on, e.g. tick 0 gives the bar at tick 1920: with start equal to
        // end, the tool still spans a whole bar and its "out" field shows the next bar.
        const auto nextBar = player->GetBarBeatByTick(static_cast<unsigned>(at) + 1920);
        QCOMPARE(repeat->GetQmlObject()
                     ->findChild<QObject*>(QStringLiteral("outBarInput"))
                     ->property("displayText")
                     .toString(),
            QString::fromStdString(nextBar.bar_number()));
        QVERIFY(ClickOk(*repeat));
        // An 'A' event, the code that opens the repeat tool, appears at the playhead's tick.
        QTRY_VERIFY(HasEvent(*player, 'A', static_cast<unsigned>(at)));
        // No "Edit Failed" message: the one-bar region was accepted rather than refused as empty.
        QVERIFY(DialogTitle() != QStringLiteral("Edit Failed"));
    }

    // The history spans the show: an undo that changes another song than the one
    // shown brings that song up.
    void undoOfAnEditInAnotherSongBringsThatSongUp()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // The song shown when the cut is made; the undo must bring it back.
        const std::string first = player->GetCurrentSongNumber();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        const unsigned cutStart = player->GetBarBeatByTick(start).tick;
        QTRY_VERIFY(HasEvent(*player, 'B', cutStart));
        // Waits until the window shows a title, so the later comparisons have a real first title.
        QTRY_VERIFY(!Window()->property("songTitle").toString().isEmpty());
        const QString firstTitle = Window()->property("songTitle").toString();

        // Loads another song of the demo show, so the undo has to cross songs.
        player->LoadSong("2A");
        QTRY_COMPARE(player->GetCurrentSongNumber(), std::string("2A"));
        QTRY_VERIFY(Window()->property("songTitle").toString() != firstTitle);
        QObject* menu = Window()->property("menu").value<QObject*>();
        // Undo is raised through the window's menu object, as a user's menu choice would be.
        QVERIFY(QMetaObject::invokeMethod(menu, "undo"));
        // The undo moved the player back to the song whose edit it undid, and the window's title
        // follows.
        QTRY_COMPARE(player->GetCurrentSongNumber(), first);
        QTRY_COMPARE(Window()->property("songTitle").toString(), firstTitle);
        // The cut is undone, not only the song switched.
        QVERIFY(!HasEvent(*player, 'B', cutStart));
    }

    // A range made into an edit is done with, and belongs to its song only.
    void theSelectionGoesOnceAnEditIsMadeOfItOrAnotherSongComesUp()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // The timeline object in the window whose `selectionActive` property the test reads.
        QObject* timeline = Window()->property("timelineControl").value<QObject*>();
        QVERIFY(timeline != nullptr);
        const auto selection = Selection();
        const int start = selection.first;
        const int end = selection.second;
        // Sets both ends through the window and reports whether a selection is active; used again
        // after the edit to select the same range anew.
        const auto select = [&] {
            return QMetaObject::invokeMethod(Window(), "setSelectionStart", Q_ARG(QVariant, start))
                && QMetaObject::invokeMethod(Window(), "setSelectionEnd", Q_ARG(QVariant, end))
                && timeline->property("selectionActive").toBool();
        };
        QVERIFY(select());
        QVERIFY(QMetaObject::invokeMethod(Window(), "cutButtonPressed", Q_ARG(int, start), Q_ARG(int, end)));
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        QTRY_VERIFY(HasEvent(*player, 'B', player->GetBarBeatByTick(start).tick));
        // Once OK made the cut from the selection, the selection is cleared.
        QTRY_VERIFY(!timeline->property("selectionActive").toBool());

        // The same range is selected again, so what clears it next is only the song change.
        QVERIFY(select());
        player->LoadSong("2A");
        QTRY_COMPARE(player->GetCurrentSongNumber(), std::string("2A"));
        // A selection belongs to its song: loading another song clears it.
        QTRY_VERIFY(!timeline->property("selectionActive").toBool());
    }

    void toolsOfDifferentKindsOpenTogetherAndOneOfAKindReplacesIts()
    {
        Make();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        // QPointer turns null when the tool object is deleted, which is how its replacement is
        // seen.
        QPointer<QObject> firstCut = Created(QStringLiteral("CutTool"));
        controller->onVampButton(start, end);
        QPointer<QObject> vamp = Created(QStringLiteral("VampTool"));
        QVERIFY(firstCut != nullptr && vamp != nullptr);
        // A cut tool and a vamp tool are both open and visible at the same time.
        QVERIFY(Shown(firstCut) && Shown(vamp));

        controller->onCutButton(start, end);
        // A second cut press deletes the first cut tool at once, checked without waiting; the vamp
        // tool stays.
        QVERIFY(firstCut.isNull());
        QPointer<QObject> secondCut = Created(QStringLiteral("CutTool"));
        QVERIFY(Shown(secondCut) && Shown(vamp));

        // Closing a tool's window lets the tool go; the next button makes a fresh one.
        qobject_cast<QQuickWindow*>(qobject_cast<EditToolController*>(secondCut.data())->GetQmlObject())
            ->close();
        // The tool goes on a later turn of the event loop, so the check polls; the other kind is
        // untouched.
        QTRY_VERIFY(secondCut.isNull());
        QVERIFY(!vamp.isNull());
    }

    // Which tool an existing edit opens, by its code.
    void editButtonRoutesByTheEventsCode()
    {
        Make();
        const auto [start, end] = Selection();
        // Each event code with the tool name its edit button must open; an empty name means that
        // code opens no tool. 'S' opens the OSC tool, which no edit button in the window opens.
        const std::vector<std::pair<unsigned char, QString>> routes { { '@', "VampTool" },
            { 'A', "RepeatTool" }, { 'B', "CutTool" }, { 'C', "TransposeTool" }, { 'D', "TempoTool" },
            { 'E', "MarkerTool" }, { 'L', "ClickTool" }, { 'M', "SkipTool" }, { 'N', "CaesuraTool" },
            { 'S', "OscTool" }, { 'Q', "" }, { 'R', "" } };
        for (const auto& [code, tool] : routes) {
            // A fresh event of that code spanning the selection, so each tool opens on the same
            // bars.
            std::unique_ptr<cmn::MivoEvent> event = CL::MakeMivoEvent(code);
            event->SetStart(static_cast<std::uint32_t>(start));
            event->SetEnd(static_cast<std::uint32_t>(end));
            // The count before the press: a tool was opened only if the spy grew, and the last
            // name it recorded is that tool's.
            const qsizetype before = created->count();
            controller->onEditButton(event.get());
            if (tool.isEmpty()) {
                QCOMPARE(created->count(), before);
            } else {
                QVERIFY2(created->count() > before, qPrintable(tool));
                QCOMPARE(created->last().at(0).toString(), tool);
            }
        }
        const qsizetype before = created->count();
        // No event at all opens nothing.
        controller->onEditButton(nullptr);
        QCOMPARE(created->count(), before);
    }

    void aDragThatWouldTurnARegionInsideOutMovesNothing()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        const unsigned cutStart = player->GetBarBeatByTick(start).tick;
        QTRY_VERIFY(HasEvent(*player, 'B', cutStart));
        // The cut's own event is taken out of the list, to be passed to the drag handler below.
        std::unique_ptr<cmn::MivoEvent> cut;
        for (auto& event : player->GetChangeLogPanelEvents()) {
            if (event->code() == 'B' && event->start() == cutStart) {
                cut = std::move(event);
            }
        }
        QVERIFY(cut != nullptr);
        const std::string song = player->GetCurrentSongNumber();
        const unsigned cutEnd = cut->end();
        // The left edge dragged past the right one: nothing moves.
        controller->onMivoEditDragged(
            cut.get(), static_cast<int>(cutEnd) + 480, static_cast<int>(cutEnd), true, false);
        // The cut is still there at its start, and no failure message was raised for the refused
        // drag.
        QVERIFY(HasEvent(*player, 'B', cutStart));
        QVERIFY(DialogTitle() != QStringLiteral("Edit Failed"));
        for (const auto& event : player->GetChangeLogPanelEvents()) {
            if (event->code() == 'B' && event->start() == cutStart) {
                // The end has not moved either: the drag changed nothing.
                QCOMPARE(event->end(), cutEnd);
            }
        }
        // A whole region dragged before the song's start keeps its length.
        const int length = static_cast<int>(cut->end() - cut->start());
        // The whole region asked to start at tick -5000, before the song; with a length of 3840 it
        // would end at -1160.
        controller->onMivoEditDragged(cut.get(), -5000, -5000 + length, false, false);
        const unsigned songStart = player->GetSongStartTickIndex(song);
        // It lands at the song's first tick, and the old position is free.
        QTRY_VERIFY(HasEvent(*player, 'B', songStart));
        QVERIFY(!HasEvent(*player, 'B', cutStart));
    }

    void latestLocalVersionComparesNumbers()
    {
        Make();
        const fs::path folder = controller->GetShowFolder();
        // Every changelog goes first, so only the names written below decide the result.
        for (const fs::path& entry : fs::directory_iterator(folder)) {
            if (entry.extension() == ".logdata") {
                fs::remove(entry);
            }
        }
        std::uint16_t major = 9;
        std::uint16_t minor = 9;
        // With no version found the call returns false and sets both numbers to 0, even though
        // they came in as 9.9.
        QVERIFY(!controller->FindLatestLogVersion(major, minor));
        QCOMPARE(major, 0);
        QCOMPARE(minor, 0);
        // Kept edits ("Unsaved edits <n>.kept") are no version: they never number one.
        for (const char* name : { "Song-2.3.logdata", "Song-2.10.logdata", "show-9.2-old.logdata",
                 "7.7.logdata", "Unsaved edits 31.kept" }) {
            // The files are left empty: the result comes from the file names alone.
            QFile(QString::fromStdString((folder / name).string())).open(QIODevice::WriteOnly);
        }
        // 2.10 beats 2.3, so minors compare as numbers, not as text. "show-9.2-old" and "7.7" are
        // not taken, or 9.2 or 7.7 would win, and the kept edits give no version either.
        QVERIFY(controller->FindLatestLogVersion(major, minor));
        QCOMPARE(major, 2);
        QCOMPARE(minor, 10);
        QCOMPARE(controller->FindLatestLogFile(), QStringLiteral("Song-2.10.logdata"));
    }

    void saveWritesTheNextVersionThatReloadsWithTheEdit()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        const unsigned cutStart = player->GetBarBeatByTick(start).tick;
        QTRY_VERIFY(HasEvent(*player, 'B', cutStart));
        // The changelog names before the save, to find the one the save adds.
        const std::vector<std::string> before = mivo_test::ChangelogFileNames(controller->GetShowFolder());

        QSignalSpy saved(controller.get(), &MusicalMainController::SaveCompleted);
        controller->onSaveButton();
        // The save completes within the call: its signal was emitted once before this line.
        QCOMPARE(saved.count(), 1);
        QVERIFY(!controller->HasUnsavedEdits());
        QCOMPARE(DialogTitle(), QStringLiteral("Save Complete"));
        std::vector<std::string> after = mivo_test::ChangelogFileNames(controller->GetShowFolder());
        // The save adds exactly one file and leaves the earlier versions in place.
        QCOMPARE(after.size(), before.size() + 1);
        const std::string written = player->GetChangelogFilename();
        // The player now uses a file name that did not exist before the save.
        QVERIFY(std::find(before.begin(), before.end(), written) == before.end());
        QVERIFY(std::find(after.begin(), after.end(), written) != after.end());

        // Reopening the show takes the newly saved version, and the cut comes back with it.
        controller->ReloadShow_();
        QCOMPARE(controller->GetPlayer()->GetChangelogFilename(), written);
        QVERIFY(HasEvent(*controller->GetPlayer(), 'B', cutStart));
    }

    void shareUploadsTheNextMajorAndTheVersionManagerListsIt()
    {
        // The service holds version 3.0 of the show, so the share must go above it.
        InstallServedShow({ { "Lantern-3.0.logdata", ChangelogBytes(3, 0) } });
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // Marks the changelog changed without any tool, which is all a share needs to have
        // something to send.
        controller->GetEditController()->MarkChangeLogModified();
        QVERIFY(controller->HasUnsavedEdits());

        controller->onSaveAndUploadButton();
        // The share runs through the network; its end is seen only in the message it raises.
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Share Complete"), 60000);
        QVERIFY(!controller->HasUnsavedEdits());
        QVERIFY(!controller->GetEditController()->GetEditModel()->needsUpload);
        // 4.0: the next major above the service's 3.0.
        QCOMPARE(player->GetLogVersion(), std::string("4.0"));
        // The file sent is the one kept here, byte for byte.
        const QString uploaded = service->ShowFolder(networking_test::kShowId) + QStringLiteral("/logs/")
            + QString::fromStdString(player->GetChangelogFilename());
        QVERIFY2(QFile::exists(uploaded), qPrintable(uploaded));
        // The upload's bytes equal the file kept in the show folder.
        QCOMPARE(QByteArray::fromStdString(ReadFile(uploaded.toStdString())),
            QByteArray::fromStdString(
                ReadFile(fs::path(controller->GetShowFolder()) / player->GetChangelogFilename())));

        controller->ShowChangelogManager_();
        auto* versions = qobject_cast<mivo::qt::ChangelogManagerController*>(
            Created(QStringLiteral("ChangelogManager")));
        QVERIFY(versions != nullptr);
        // The version window fills its server list from the service, so it is polled.
        QTRY_VERIFY_WITH_TIMEOUT(versions->GetServerModel()->rowCount() > 0, 60000);
        QStringList listed;
        for (int row = 0; row < versions->GetServerModel()->rowCount(); ++row) {
            listed << versions->GetServerModel()->GetVersionString(static_cast<std::size_t>(row));
        }
        // The new version is among those the service lists.
        QVERIFY2(listed.contains(QStringLiteral("4.0")), qPrintable(listed.join(QLatin1Char(' '))));
    }

    // The shared version takes a number above the service's versions and this
    // computer's: no local version is written over, whatever the service lists.
    void aShareIsNumberedAboveTheServiceAndThisComputer_data()
    {
        // `serviceLogs` are versions the service holds, `localLogs` extra versions written into
        // the show folder, `shared` the version the share must get. The served demo show keeps its
        // own 1.0, so with nothing else the share is 2.0; local 3.2 over service 1.0 gives 4.0;
        // service 5.0 gives 6.0.
        QTest::addColumn<QStringList>("serviceLogs");
        QTest::addColumn<QStringList>("localLogs");
        QTest::addColumn<QString>("shared");
        QTest::newRow("the service lists none") << QStringList() << QStringList() << QStringLiteral("2.0");
        QTest::newRow("the service is behind")
            << QStringList { QStringLiteral("1.0") } << QStringList { QStringLiteral("3.2") }
            << QStringLiteral("4.0");
        QTest::newRow("the service is ahead") << QStringList { QStringLiteral("1.0"), QStringLiteral("5.0") }
                                              << QStringList() << QStringLiteral("6.0");
    }

    void aShareIsNumberedAboveTheServiceAndThisComputer()
    {
        QFETCH(QStringList, serviceLogs);
        QFETCH(QStringList, localLogs);
        QFETCH(QString, shared);
        std::vector<std::pair<std::string, QByteArray>> onService;
        for (const QString& version : serviceLogs) {
            // The versions in the data rows are all in "major.minor" form.
            const auto parsed = cmn::MIVOVersion::Parse(version.toStdString());
            // The service's files skip song 10, so their bytes differ from any local file of the
            // same version.
            onService.emplace_back("Lantern Street-" + version.toStdString() + ".logdata",
                ChangelogBytes(parsed->GetMajor(), parsed->GetMinor(), "10"));
        }
        InstallServedShow(onService);
        for (const QString& version : localLogs) {
            const auto parsed = cmn::MIVOVersion::Parse(version.toStdString());
            // Written after the install, into the installed show folder, so they are there when
            // the window opens.
            WriteFile(ServedShowFolder() / ("Lantern Street-" + version.toStdString() + ".logdata"),
                ChangelogBytes(parsed->GetMajor(), parsed->GetMinor()));
        }
        // Every local changelog before the window opens; each must be unchanged after the share.
        const std::map<std::string, std::string> before = Changelogs(ServedShowFolder());
        Make();
        controller->GetEditController()->MarkChangeLogModified();

        controller->onSaveAndUploadButton();
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Share Complete"), 60000);
        // The service's log shows the upload's request line with the expected version.
        QVERIFY(service->Output().contains(
            "POST /shows/" + QByteArray(networking_test::kShowId) + "/logs/" + shared.toLatin1()));
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), shared.toStdString());
        const std::map<std::string, std::string> after = Changelogs(ServedShowFolder());
        // Every earlier local version is still there, byte for byte: the share wrote over none of
        // them.
        for (const auto& [name, bytes] : before) {
            QVERIFY2(after.count(name) == 1 && after.at(name) == bytes, name.c_str());
        }
    }

    // The service cannot be reached, hangs up or never answers the version
    // list: nothing is sent, the edits are kept here as the next version, Share
    // still offers them, and only a connection that could not be made is
    // blamed on the computer's network.
    void aShareWithoutTheServicesListKeepsTheEditsHere_data()
    {
        // `mode` is how the test service misbehaves (empty: it is never started), `said` the
        // sentence the message must give, `connectivity` whether the message blames the computer's
        // network.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("connectivity");
        QTest::newRow("refused") << QString() << QStringLiteral("The web service refused the connection.")
                                 << true;
        QTest::newRow("hangs up") << QStringLiteral(
            "close") << QStringLiteral("The web service closed the connection without answering.")
                                  << false;
        QTest::newRow("stalls") << QStringLiteral("stall")
                                << QStringLiteral("The web service did not answer within 1 s.") << false;
        QTest::newRow("HTTP 503") << QStringLiteral("error")
                                  << QStringLiteral(
                                         "The web service answered with a server error (HTTP 500): "
                                         "The service is having a bad day.")
                                  << false;
    }

    void aShareWithoutTheServicesListKeepsTheEditsHere()
    {
        QFETCH(QString, mode);
        QFETCH(QString, said);
        QFETCH(bool, connectivity);
        if (mode.isEmpty()) {
            // The service object exists but is never started, and show.json names an address
            // nothing answers at.
            InstallServedShow({}, false); // the address leads nowhere
        } else {
            // The service misbehaves only on the GET of the show's version list.
            InstallServedShow({}, true,
                WebServiceProcess::Misbehave(mode.toLatin1().constData(), "GET",
                    "/shows/" + std::string(networking_test::kShowId) + "/logs"));
        }
        Make();
        // One second, so a stalled answer ends quickly and the message reads "within 1 s".
        controller->SetWebServiceTimeout(std::chrono::seconds(1));
        // The local 1.0 file before the share, to show it is not written over.
        const std::string before
            = ReadFile(fs::path(controller->GetShowFolder()) / "Lantern Street-1.0.logdata");
        controller->GetEditController()->MarkChangeLogModified();
        controller->onSaveAndUploadButton();
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Server Error on Save"), 60000);
        const QString text = DialogText();
        // The message starts with the common sentence followed by the one for this failure.
        QVERIFY2(text.startsWith(QStringLiteral("Failed to get current log on server. ") + said),
            qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("Check internet connectivity?")), connectivity);
        QVERIFY2(text.endsWith(
                     QStringLiteral("Your edits are saved on this computer as version 1.1, and Share still "
                                    "offers them.")),
            qPrintable(text));
        QVERIFY(!controller->IsSharing());
        QVERIFY(!controller->HasUnsavedEdits());
        QVERIFY(controller->GetEditController()->GetEditModel()->needsUpload);
        // 1.1: the next minor above the local 1.0, since the service's versions were never learnt.
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("1.1"));
        QCOMPARE(ReadFile(fs::path(controller->GetShowFolder()) / "Lantern Street-1.0.logdata"), before);
        // Nothing was posted to the service.
        if (service) {
            QVERIFY(!service->Output().contains("POST"));
        }
    }

    // The service fails the upload (HTTP 500), hangs up on it or never answers
    // it: the version sent stays here and opens at the next start, the earlier
    // ones are as they were, Share still offers the edits, the message says
    // what came back and whether the service may have it all the same, and the
    // next save comes after it.
    void aShareWhoseUploadFailsKeepsTheVersionItSent_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("said");
        QTest::newRow("HTTP 500") << QStringLiteral("error")
                                  << QStringLiteral(
                                         "The edits failed to upload. Upload returned an error. The web "
                                         "service answered with a server error (HTTP 500): The "
                                         "service is having a bad day.");
        QTest::newRow("hangs up") << QStringLiteral("close")
                                  << QStringLiteral("The edits failed to upload. The web service closed the "
                                                    "connection without answering. The web service may have "
                                                    "stored version 4.0 all the same.");
        QTest::newRow("stalls") << QStringLiteral("stall")
                                << QStringLiteral(
                                       "The edits failed to upload. The web service did not answer "
                                       "within 1 s. The web service may have stored version 4.0 all "
                                       "the same.");
    }

    void aShareWhoseUploadFailsKeepsTheVersionItSent()
    {
        QFETCH(QString, mode);
        QFETCH(QString, said);
        // The service holds 3.0, so the share sends 4.0, and only the POST of a log misbehaves.
        InstallServedShow({ { "Lantern-3.0.logdata", ChangelogBytes(3, 0) } }, true,
            WebServiceProcess::Misbehave(mode.toLatin1().constData(), "POST",
                "/shows/" + std::string(networking_test::kShowId) + "/logs/"));
        Make();
        controller->SetWebServiceTimeout(std::chrono::seconds(1));
        // The changelogs before the share, to check that each earlier one is left as it was.
        const std::map<std::string, std::string> before = Changelogs(controller->GetShowFolder());
        // MakeCut records in `cutStart` where the cut begins, for the check after the reload.
        MakeCut();

        controller->onSaveAndUploadButton();
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Share Failed"), 60000);
        // The failure's sentence followed by the note on where the edits are kept.
        QCOMPARE(DialogText(),
            said
                + QStringLiteral(
                    " Your edits are saved on this computer as version 4.1, and Share still offers "
                    "them."));
        // The upload did reach the service before it failed.
        QVERIFY(service->Output().contains("POST /shows/"));
        const std::map<std::string, std::string> after = Changelogs(controller->GetShowFolder());
        for (const auto& [name, bytes] : before) {
            QVERIFY2(after.count(name) == 1 && after.at(name) == bytes, name.c_str());
        }
        // The version sent, and above it the same edits as a version not
        // shared, which a later start offers to share.
        QVERIFY(after.count("Lantern Street-4.0.logdata") == 1);
        QVERIFY(after.count("Lantern Street-4.1.logdata") == 1);
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("4.1"));
        QVERIFY(!controller->HasUnsavedEdits());
        QVERIFY(controller->GetEditController()->GetEditModel()->needsUpload);
        // The edit bar is still up, and the Share button below stays enabled.
        QVERIFY(controller->GetEditController()->GetEditBar() != nullptr);
        QVERIFY(FindItem(QStringLiteral("edit_share"))->isEnabled());
        // No file with "tmp" in its name is left in the show folder.
        for (const auto& entry : fs::directory_iterator(controller->GetShowFolder())) {
            QVERIFY2(entry.path().filename().string().find("tmp") == std::string::npos,
                entry.path().string().c_str());
        }

        // At the next start the version 4.1 opens, with the cut, still to be shared.
        controller->ReloadShow_();
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("4.1"));
        QVERIFY(HasEvent(*controller->GetPlayer(), 'B', cutStart));
        QVERIFY(controller->GetEditController()->GetEditModel()->needsUpload);
    }

    // Saved while the upload waits for its answer: the save follows the shared
    // version (not below it), the Share's message says those edits are not
    // shared yet, Share still offers them, and the version that opens next
    // holds both.
    void aSaveDuringTheUploadFollowsTheSharedVersion()
    {
        // The POST is answered late, so there is time to save while the upload waits.
        InstallServedShow({ { "Lantern-3.0.logdata", ChangelogBytes(3, 0) } }, true,
            WebServiceProcess::Misbehave(
                "late=3", "POST", "/shows/" + std::string(networking_test::kShowId) + "/logs/"));
        Make();
        controller->GetEditController()->MarkChangeLogModified();
        controller->onSaveAndUploadButton();
        // The service reports "misbehaving" once the delayed POST has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(service->Output().contains("misbehaving"), 60000);
        QVERIFY(controller->IsSharing());
        QCOMPARE(ShareStatus(), QStringLiteral("Sharing: sending version 4.0 to the web service..."));
        // A new cut and a save while 4.0 is being sent: the save takes 4.1, not a number below the
        // shared version.
        MakeCut();
        controller->onSaveButton();
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("4.1"));
        QCOMPARE(DialogTitle(), QStringLiteral("Save Complete"));
        // Closes "Save Complete" so the Share's own message can come up next.
        AnswerDialog();

        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Share Complete"), 60000);
        QCOMPARE(DialogText(),
            QStringLiteral(
                "Your edits are now available in Bell|wyn and Cor|vane. What was edited after Share "
                "was pressed is not shared yet."));
        QCOMPARE(ShareStatus(), QString());
        QVERIFY(!controller->HasUnsavedEdits());
        // 4.1 is not shared, so Share still has something to send.
        QVERIFY(controller->GetEditController()->GetEditModel()->needsUpload);
        controller->ReloadShow_();
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("4.1"));
        QVERIFY(HasEvent(*controller->GetPlayer(), 'B', cutStart));
    }

    // Saved while the service lists its versions: the save waits for the
    // shared version's number, says so, and then comes after it.
    void aSaveWhileTheServiceListsWaitsForTheSharedVersion()
    {
        // The GET of the version list is answered late, so the save comes while the share still
        // waits for its number.
        InstallServedShow({ { "Lantern-3.0.logdata", ChangelogBytes(3, 0) } }, true,
            WebServiceProcess::Misbehave(
                "late=2", "GET", "/shows/" + std::string(networking_test::kShowId) + "/logs"));
        Make();
        controller->GetEditController()->MarkChangeLogModified();
        controller->onSaveAndUploadButton();
        // While the list is outstanding, the player is already on 1.1, the next minor above the
        // local 1.0.
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("1.1"));
        MakeCut();
        QSignalSpy saved(controller.get(), &MusicalMainController::SaveCompleted);
        controller->onSaveButton();
        // The save does not happen yet: no SaveCompleted, the cut still unsaved, and the status
        // line says the save will follow.
        QCOMPARE(saved.count(), 0);
        QVERIFY(controller->HasUnsavedEdits());
        QCOMPARE(ShareStatus(),
            QStringLiteral("Sharing: asking the web service for its versions... Save follows."));

        // Once the list arrives, the share writes 4.0 and the save follows it as 4.1.
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 60000);
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("4.1"));
        QVERIFY(fs::exists(fs::path(controller->GetShowFolder()) / "Lantern Street-4.0.logdata"));
        QTRY_COMPARE_WITH_TIMEOUT(controller->IsSharing(), false, 60000);
        // The share still went on to send 4.0.
        QVERIFY(service->Output().contains("/logs/4.0"));
    }

    // The service takes the Share but the show folder takes no file (a full
    // disk): "Save Failed" says the edits are shared and not saved here, Share
    // offers nothing more to send, and the next save follows the shared version.
    void aShareTakenButNotSavedHereIsNotSentAgain()
    {
        if (!fs_faults::Loaded()) {
            QSKIP("the file system fault library is not loaded");
        }
        InstallServedShow({ { "Lantern-3.0.logdata", ChangelogBytes(3, 0) } });
        Make();
        const std::map<std::string, std::string> before = Changelogs(controller->GetShowFolder());
        MakeCut();
        // The folder is given in canonical form, symlinks resolved, so it names the real folder
        // the product writes in.
        const std::string folder = fs::canonical(controller->GetShowFolder()).string();
        fs_faults::FailWritesIn(folder.c_str());
        // Writes are allowed again when the test leaves, even through an early return of a failing
        // check.
        auto writable = qScopeGuard([] { fs_faults::FailWritesIn(""); });

        controller->onSaveAndUploadButton();
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Save Failed"), 60000);
        const QString text = DialogText();
        QVERIFY2(
            text.startsWith(QStringLiteral("Your edits are now available in Bell|wyn and Cor|vane as version "
                                           "4.0, but they could not be saved on this computer: ")),
            qPrintable(text));
        // The message carries the system's text for ENOSPC, the no-space error the writes fail
        // with here.
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
        // Not one changelog in the folder changed.
        QCOMPARE(Changelogs(controller->GetShowFolder()), before);
        QVERIFY(controller->HasUnsavedEdits());
        // The service already has the edits, so nothing is left to upload, and Share is disabled
        // while Save stays enabled.
        QVERIFY(!controller->GetEditController()->GetEditModel()->needsUpload);
        QVERIFY(!FindItem(QStringLiteral("edit_share"))->isEnabled());
        QVERIFY(FindItem(QStringLiteral("edit_save"))->isEnabled());

        AnswerDialog();
        // A second share finds nothing to send, and the service still saw a single POST.
        controller->onSaveAndUploadButton();
        QCOMPARE(DialogTitle(), QStringLiteral("Nothing to Share"));
        QCOMPARE(service->Output().count("POST"), 1);

        // Writes allowed again: the save follows the shared 4.0 as 4.1.
        fs_faults::FailWritesIn("");
        controller->onSaveButton();
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("4.1"));
    }

    // A second press while a Share runs says so; its Cancel stops it, keeps the
    // version it would send here and leaves Share offering the edits.
    void aShareThatRunsSaysSoAndItsCancelKeepsTheEdits()
    {
        // The service holds no logs and never answers the POST, so the share of 2.0 stays in
        // progress.
        InstallServedShow({}, true,
            WebServiceProcess::Misbehave(
                "stall", "POST", "/shows/" + std::string(networking_test::kShowId) + "/logs/"));
        Make();
        MakeCut();
        controller->onSaveAndUploadButton();
        QTRY_VERIFY_WITH_TIMEOUT(service->Output().contains("misbehaving"), 60000);
        QCOMPARE(ShareStatus(), QStringLiteral("Sharing: sending version 2.0 to the web service..."));
        QVERIFY(FindItem(QStringLiteral("cancelShareButton")) != nullptr);

        // A second cut, three bars into the song, made while the share runs.
        MakeCut(3);
        controller->onSaveAndUploadButton();
        // The second press sends nothing: it says a share is under way, and the service still saw
        // one POST.
        QCOMPARE(DialogTitle(), QStringLiteral("Share in Progress"));
        QVERIFY2(DialogText().startsWith(
                     QStringLiteral("Your edits are being shared as version 2.0; the web service has not "
                                    "answered yet. They are saved on this computer as version 2.0.")),
            qPrintable(DialogText()));
        QCOMPARE(service->Output().count("POST"), 1);
        AnswerDialog();

        // Raises the cancel button's clicked signal, as the QML does on a press.
        QVERIFY(QMetaObject::invokeMethod(FindItem(QStringLiteral("cancelShareButton")), "clicked"));
        // Cancel stops the share within the call; its message comes after.
        QVERIFY(!controller->IsSharing());
        QTRY_COMPARE(DialogTitle(), QStringLiteral("Share Stopped"));
        QCOMPARE(DialogText(),
            QStringLiteral("The Share was stopped. The web service may have stored version 2.0 all the same. "
                           "Your edits are saved on this computer as version 2.1, and Share still offers "
                           "them."));
        QCOMPARE(ShareStatus(), QString());
        QVERIFY(controller->GetEditController()->GetEditModel()->needsUpload);
        // 2.0, the version sent, and 2.1, the same edits kept as a version not shared, are both in
        // the folder.
        QVERIFY(fs::exists(fs::path(controller->GetShowFolder()) / "Lantern Street-2.0.logdata"));
        QVERIFY(fs::exists(fs::path(controller->GetShowFolder()) / "Lantern Street-2.1.logdata"));
        // The second Cut is there still, unsaved, and saved after them.
        QVERIFY(controller->HasUnsavedEdits());
        controller->onSaveButton();
        // The second cut is saved after them, as 2.2.
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("2.2"));
    }

    // The service's newest version has the number of one this computer holds
    // otherwise (never shared): it is not downloaded over it, and the window
    // says so.
    void theLatestLogNeverReplacesThisComputersVersion()
    {
        // The service's 1.0 skips song 10, so it holds other edits than the local 1.0 of the same
        // number.
        InstallServedShow({ { "Lantern Street-1.0.logdata", ChangelogBytes(1, 0, "10") } });
        Make();
        const fs::path local = fs::path(controller->GetShowFolder()) / "Lantern Street-1.0.logdata";
        const std::string before = ReadFile(local);
        // Asks the service for its latest version.
        controller->GetLatestLogClicked_();
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Download Error"), 60000);
        QCOMPARE(DialogText(),
            QStringLiteral(
                "Log failed to download. The web service's version 1.0 was not taken: this computer's "
                "version 1.0 (\"Lantern Street-1.0.logdata\") holds other edits and is kept."));
        QCOMPARE(ReadFile(local), before);
        // The service saw no request for the file's content: the version was refused before any
        // download.
        QVERIFY(!service->Output().contains("/content"));
    }

    // The show's newest version fails to read when the window opens (a disk
    // that fails): neither Save nor Share writes a version after it, nothing
    // reaches the service, and the edits are kept in a file of their own.
    void noSaveOrShareFollowsAVersionThatCouldNotBeRead()
    {
        if (!fs_faults::Loaded()) {
            QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
        }
        InstallServedShow({ { "Lantern-3.0.logdata", ChangelogBytes(3, 0) } });
        // The product's data folder, as init set it up.
        const fs::path data = workDir->filePath(QStringLiteral("data/bellwyn")).toStdString();
        std::string newest;
        // Takes the name of a changelog file from the installed show folders, the file whose reads
        // will fail.
        for (const auto& show : fs::directory_iterator(data)) {
            if (!show.is_directory()) {
                continue;
            }
            for (const auto& entry : fs::directory_iterator(show.path())) {
                if (entry.path().extension() == ".logdata") {
                    newest = entry.path().filename().string();
                }
            }
        }
        QVERIFY(!newest.empty());
        // From here every read of that file fails while the window opens.
        fs_faults::FailReadsOf(newest.c_str(), 0);
        const auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
        Make();
        // 0.0: no version could be loaded.
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("0.0"));
        QCOMPARE(DialogTitle(), QStringLiteral("Loading Edits Failed"));
        // Hides the message by hand, so the next title read belongs to the next message.
        controller->GetDialogController()->GetQmlObject()->setProperty("visible", false);
        const std::vector<std::string> before = mivo_test::ChangelogFileNames(controller->GetShowFolder());
        controller->GetEditController()->MarkChangeLogModified();

        QSignalSpy saved(controller.get(), &MusicalMainController::SaveCompleted);
        controller->onSaveButton();
        // The save is refused: no SaveCompleted.
        QCOMPARE(saved.count(), 0);
        QTRY_COMPARE(DialogTitle(), QStringLiteral("Save Failed"));
        controller->GetDialogController()->GetQmlObject()->setProperty("visible", false);

        // Refused at the press: the service is not even asked for its versions.
        controller->onSaveAndUploadButton();
        QVERIFY(!controller->IsSharing());
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Save and Share Failed"), 60000);
        const QString text = controller->GetDialogController()->GetQmlObject()->property("text").toString();
        QVERIFY2(text.contains(QStringLiteral("could not be read when the show opened")), qPrintable(text));
        // The edits are kept in a separate file, named in the message.
        QVERIFY2(text.contains(QStringLiteral("Unsaved edits 1.kept")), qPrintable(text));
        // The reason is given once, not once per step.
        QCOMPARE(text.count(QStringLiteral("could not be read when the show opened")), 1);
        QVERIFY(!service->Output().contains("POST /shows/"));
        QVERIFY(!service->Output().contains("/logs"));
        // No changelog was added or removed.
        QCOMPARE(mivo_test::ChangelogFileNames(controller->GetShowFolder()), before);
        QVERIFY(controller->HasUnsavedEdits());
        QCOMPARE(controller->GetPlayer()->GetKeptEditsFiles(),
            std::vector<std::string>({ "Unsaved edits 1.kept" }));
        controller->GetDialogController()->GetQmlObject()->setProperty("visible", false);

        // Nothing unsaved, and the version in use not yet shared: it is not
        // shared above the version that could not be read, nor kept again.
        controller->GetEditController()->OnChangeLogSaved();
        QVERIFY(!controller->HasUnsavedEdits());
        // Set by hand, so the share has something to send even with nothing unsaved.
        controller->GetEditController()->GetEditModel()->needsUpload = true;
        controller->onSaveAndUploadButton();
        QVERIFY(!controller->IsSharing());
        QTRY_COMPARE(DialogTitle(), QStringLiteral("Share Failed"));
        const QString unshared
            = controller->GetDialogController()->GetQmlObject()->property("text").toString();
        QVERIFY2(
            unshared.startsWith(QStringLiteral("The edits were not shared: version ")), qPrintable(unshared));
        // The service was not asked for its versions, and no second kept file was written.
        QVERIFY(!service->Output().contains("/logs"));
        QCOMPARE(mivo_test::ChangelogFileNames(controller->GetShowFolder()), before);
        QCOMPARE(controller->GetPlayer()->GetKeptEditsFiles(),
            std::vector<std::string>({ "Unsaved edits 1.kept" }));
    }

    // The demo show names no web service: a share says that, not that the
    // connection failed, and saves nothing.
    void aShareWithoutAWebServiceSaysSo()
    {
        // No InstallServedShow: the demo show has no web service address.
        Make();
        const std::string before = controller->GetPlayer()->GetChangelogFilename();
        controller->GetEditController()->MarkChangeLogModified();
        controller->onSaveAndUploadButton();
        QCOMPARE(DialogTitle(), QStringLiteral("Save and Share Failed"));
        const QString text = controller->GetDialogController()->GetQmlObject()->property("text").toString();
        QVERIFY2(text.contains(QLatin1String("no web-service address")), qPrintable(text));
        QVERIFY(controller->HasUnsavedEdits());
        // The changelog in use is the same file: the share saved nothing.
        QCOMPARE(controller->GetPlayer()->GetChangelogFilename(), before);
    }

    // The song list shows the fetched version's attacca states, not the old ones.
    void latestLogIsFetchedIntoTheShowFolderAndPlayed()
    {
        // The service's 7.2 skips song 10.
        InstallServedShow({ { "Lantern-7.2.logdata", ChangelogBytes(7, 2, "10") } });
        Make();
        // Before the download, song 10 plays.
        QCOMPARE(SongStatus(QStringLiteral("10")), QStringLiteral("plays"));
        controller->GetLatestLogClicked_();
        QTRY_COMPARE_WITH_TIMEOUT(controller->GetPlayer()->GetLogVersion(), std::string("7.2"), 60000);
        QVERIFY(fs::exists(fs::path(controller->GetShowFolder()) / "Lantern-7.2.logdata"));
        QCOMPARE(DialogTitle(), QStringLiteral("Download successful"));
        // After it, the song list shows the fetched version's state for song 10.
        QCOMPARE(SongStatus(QStringLiteral("10")), QStringLiteral("x"));
    }

    // A version chosen from the server's list: it plays, the song list shows its
    // attacca states and the window closes.
    void choosingAServerVersionPlaysIt()
    {
        InstallServedShow({ { "Lantern-5.1.logdata", ChangelogBytes(5, 1, "10") } });
        Make();
        controller->ShowChangelogManager_();
        QPointer<mivo::qt::ChangelogManagerController> versions
            = qobject_cast<mivo::qt::ChangelogManagerController*>(
                Created(QStringLiteral("ChangelogManager")));
        QVERIFY(versions != nullptr);
        // The server list holds the one version the service has.
        QTRY_COMPARE_WITH_TIMEOUT(versions->GetServerModel()->rowCount(), 1, 60000);
        // Row 0, that version, is chosen.
        controller->ChangelogServerSelected_(0);
        QTRY_COMPARE_WITH_TIMEOUT(controller->GetPlayer()->GetLogVersion(), std::string("5.1"), 60000);
        QCOMPARE(SongStatus(QStringLiteral("10")), QStringLiteral("x"));
        // The version window closes once the version plays.
        QTRY_VERIFY(versions.isNull());
    }

    // The server's version has loaded when tidying the older files up fails (the
    // show folder cannot be listed): it plays, the song is loaded again with it,
    // so no timeline item of the old version is left, and the failure is told as
    // what it is.
    void aServerVersionThatCannotTidyUpStillReloadsTheSong()
    {
        InstallServedShow({ { "Lantern-5.1.logdata", ChangelogBytes(5, 1, "10") } });
        // A product whose players can lose their show folder, kept in `product` so cleanup ends it
        // like any other.
        auto losing = std::make_unique<FolderLosingProduct>();
        FolderLosingProduct* losingProduct = losing.get();
        // Replaced before Make, so the controller makes its player through this product.
        product = std::move(losing);
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        const mivo::qt::TimelineController* timeline = controller->GetTimelineController();
        // The cut gives the timeline at least one region item.
        QTRY_VERIFY(!timeline->GetRegions().empty());
        // QPointers to the old version's region items, which turn null once those items are
        // deleted.
        std::vector<QPointer<QObject>> oldItems;
        for (const auto& region : timeline->GetRegions()) {
            oldItems.emplace_back(region.get());
        }

        controller->ShowChangelogManager_();
        QPointer<mivo::qt::ChangelogManagerController> versions
            = qobject_cast<mivo::qt::ChangelogManagerController*>(
                Created(QStringLiteral("ChangelogManager")));
        QVERIFY(versions != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(versions->GetServerModel()->rowCount(), 1, 60000);
        // Armed only now, so the folder goes once the player has moved to the downloaded 5.1 and
        // not earlier.
        losingProduct->player->losingAt = "Lantern-5.1.logdata";
        controller->ChangelogServerSelected_(0);
        // The cut is not saved: once the version is at hand, the switch asks,
        // and it is let go.
        QTRY_VERIFY_WITH_TIMEOUT(Created(QStringLiteral("UnsavedChanges")) != nullptr, 60000);
        auto* prompt
            = qobject_cast<mivo::qt::InputDialogController*>(Created(QStringLiteral("UnsavedChanges")));
        QVERIFY(prompt != nullptr && prompt->GetQmlObject() != nullptr);
        // Raises the dialog's own cancel-and-close function, which lets the cut go.
        QVERIFY(QMetaObject::invokeMethod(prompt->GetQmlObject(), "cancelAndClose"));
        // Read before Restore: an empty `losingAt` means the trap fired.
        const bool folderWasLost = losingProduct->player->losingAt.empty();
        // The folder is put back before the check, so it is restored even when the check fails and
        // returns.
        losingProduct->player->Restore();
        QVERIFY(folderWasLost);

        // The failed tidy-up is reported under its own title, while the version itself loaded.
        QCOMPARE(DialogTitle(), QStringLiteral("Past Logs Not Pruned"));
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("5.1"));
        QCOMPARE(SongStatus(QStringLiteral("10")), QStringLiteral("x"));
        // Every region item of the old version is deleted, so the song was loaded again.
        QTRY_VERIFY(
            std::all_of(oldItems.begin(), oldItems.end(), [](const auto& item) { return item.isNull(); }));
        // The unsaved cut is gone with it.
        QVERIFY(!HasEvent(*player, 'B', player->GetBarBeatByTick(start).tick));
        QTRY_VERIFY(versions.isNull());
    }

    // A local version chosen in the version window plays; versions compare as
    // numbers, so 2.3 is not taken for 12.3.
    void choosingALocalVersionPlaysIt()
    {
        Make();
        const fs::path folder = controller->GetShowFolder();
        // Two versions whose names sort "12.3" before "2.3" as text.
        for (const auto& [name, bytes] : { std::pair { "Lantern-12.3.logdata", ChangelogBytes(12, 3) },
                 { "Lantern-2.3.logdata", ChangelogBytes(2, 3) } }) {
            QFile file(QString::fromStdString((folder / name).string()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // Opens the version window and returns its controller, the latest created under that name.
        auto open = [this] {
            controller->ShowChangelogManager_();
            return qobject_cast<mivo::qt::ChangelogManagerController*>(
                Created(QStringLiteral("ChangelogManager")));
        };
        // The row that shows `version` in the local list, or -1 when it is not listed yet.
        auto rowOf = [](mivo::qt::ChangelogManagerController* versions, const QString& version) {
            for (int row = 0; row < versions->GetLocalModel()->rowCount(); ++row) {
                if (versions->GetLocalModel()->GetVersionString(static_cast<std::size_t>(row)) == version) {
                    return row;
                }
            }
            return -1;
        };
        QPointer<mivo::qt::ChangelogManagerController> versions = open();
        QVERIFY(versions != nullptr);
        QSignalSpy attacca(controller.get(), &MusicalMainController::SignalAttaccaUpdate);
        // The list fills once the files' headers are read, off the GUI thread.
        QTRY_VERIFY(rowOf(versions, QStringLiteral("2.3")) >= 0);
        // Picks 2.3 by its row, so the player must load exactly that file.
        controller->ChangelogLocalSelected_(rowOf(versions, QStringLiteral("2.3")));
        QCOMPARE(controller->GetPlayer()->GetChangelogFilename(), std::string("Lantern-2.3.logdata"));
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("2.3"));
        // One attacca update for the new version.
        QCOMPARE(attacca.count(), 1);
        QTRY_VERIFY(versions.isNull());

        // A version whose file went meanwhile changes nothing; the window stays.
        versions = open();
        QTRY_VERIFY(rowOf(versions, QStringLiteral("12.3")) >= 0);
        // The file goes after it was listed, so the choice names a file that no longer exists.
        fs::remove(folder / "Lantern-12.3.logdata");
        controller->ChangelogLocalSelected_(rowOf(versions, QStringLiteral("12.3")));
        QCOMPARE(controller->GetPlayer()->GetChangelogFilename(), std::string("Lantern-2.3.logdata"));
        // Lets any queued close of the window run before checking it is still open.
        QCoreApplication::processEvents();
        QVERIFY(!versions.isNull());
        // No further attacca update was sent.
        QCOMPARE(attacca.count(), 1);
    }

    void exportWritesTheReport()
    {
        Make();
        const QString target = workDir->filePath(QStringLiteral("report.pdf"));
        // The export is written within the call; the file is read straight after.
        controller->ExportChangelogRequested_(QUrl::fromLocalFile(target));
        QFile report(target);
        QVERIFY(report.open(QIODevice::ReadOnly));
        // "%PDF-" opens every PDF file, so the report was written as one.
        QVERIFY(report.read(5) == "%PDF-");
    }

private:
    void Make()
    {
        // The welcome notice stays away: it would stand before the messages of
        // what these tests do, each of which waits its turn.
        const fs::path data = workDir->filePath(QStringLiteral("data/bellwyn")).toStdString();
        // The same data folder the product uses; created here in case no show was installed first.
        fs::create_directories(data);
        QFile settings(QString::fromStdString((data / "general_settings.mivo").string()));
        // Written only when missing, so a settings file already there is kept.
        if (!settings.exists() && settings.open(QIODevice::WriteOnly)) {
            settings.write("[Dialogs]\nShowRehearsalNotice=false\n");
            settings.close();
        }
        // Builds the main window on this test's engine and product; the QML window must exist.
        controller = std::make_unique<MusicalMainController>(engine.get(), product.get());
        QVERIFY(controller->GetQmlObject() != nullptr);
        // Made after the controller, so only controllers the window creates from here on are
        // recorded, as (name, object).
        created = std::make_unique<QSignalSpy>(controller.get(), &MusicalMainController::controllerCreated);
    }

    // The demo show installed as a show of the test web service, with its token.
    void InstallServedShow(const std::vector<std::pair<std::string, QByteArray>>& logs, bool serviceUp = true,
        const QStringList& serviceArguments = {})
    {
        // A new service per call, holding the show and the given logs before it starts.
        service = std::make_unique<WebServiceProcess>();
        service->AddShow(networking_test::kShowId);
        for (const auto& [name, bytes] : logs) {
            service->AddLog(networking_test::kShowId, name, bytes);
        }
        if (serviceUp) {
            // Started with the token and any misbehaviour arguments; on failure the service's
            // output is the message.
            QVERIFY2(service->StartWithToken(networking_test::kToken, serviceArguments),
                service->Output().constData());
        }
        const fs::path data = workDir->filePath(QStringLiteral("data/bellwyn")).toStdString();
        fs::create_directories(data);
        // Installs the demo show into the data folder and returns the folder it used.
        const std::string folder
            = mivo::InstalledShow::InstallDemoShow(data, mivo::InstalledShow::DemoShowSource());
        const fs::path showJson = data / folder / "show.json";
        QFile file(QString::fromStdString(showJson.string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject show = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // The show's id and the service's address go into show.json; a service not started gets an
        // address nothing answers at, port 9 on this machine.
        show.insert(QStringLiteral("showId"), QString::fromLatin1(networking_test::kShowId));
        show.insert(QStringLiteral("webServiceBase"),
            serviceUp ? QString::fromStdString(service->BaseAddress())
                      : QStringLiteral("http://127.0.0.1:9/api"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(show).toJson());
        file.close();
        // The token is stored with the show, so shares can authenticate.
        mivo::networking::ShowCredentials::WriteToken((data / folder).string(), networking_test::kToken);
        // Kept for ServedShowFolder, which tests use before Make.
        servedShow = data / folder;
    }

    std::pair<int, int> Selection() const
    {
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const int songStart = static_cast<int>(player->GetCurrentStartTickIndex());
        // Bars 2 to 4 at 1920 ticks a bar: a song starting at tick 1000 gives 4840 to 8680.
        return { songStart + 2 * 1920, songStart + 4 * 1920 };
    }

    QObject* Created(const QString& name) const
    {
        // Walks newest first, so after a replacement it returns the latest object of that name;
        // argument 0 is the name and argument 1 the object.
        for (auto it = created->crbegin(); it != created->crend(); ++it) {
            if (it->at(0).toString() == name) {
                return it->at(1).value<QObject*>();
            }
        }
        // No controller of that name was created since Make.
        return nullptr;
    }

    static bool Shown(QObject* tool)
    {
        // False for an object that is not a QML controller, has no QML object, or whose window is
        // hidden.
        auto* controllerOfTool = qobject_cast<mivo::qt::QmlController*>(tool);
        return controllerOfTool != nullptr && controllerOfTool->GetQmlObject() != nullptr
            && controllerOfTool->GetQmlObject()->property("visible").toBool();
    }

    QString DialogTitle() const
    {
        mivo::qt::DialogController* dialog = controller->GetDialogController();
        // Empty when no message has been shown yet.
        return dialog == nullptr || dialog->GetQmlObject() == nullptr
            ? QString()
            : dialog->GetQmlObject()->property("title").toString();
    }

    QObject* Window() const { return controller->GetQmlObject(); }

    // The message on screen as it reads (the window shows its text as styled text).
    QString DialogText() const
    {
        mivo::qt::DialogController* dialog = controller->GetDialogController();
        if (dialog == nullptr || dialog->GetQmlObject() == nullptr) {
            return {};
        }
        QTextDocument document;
        // The text is rendered from HTML, so tags go and entities such as &quot; become the
        // characters a user reads.
        document.setHtml(dialog->GetQmlObject()->property("text").toString());
        return document.toPlainText();
    }

    // The window's line on the Share under way.
    QString ShareStatus() const { return Window()->property("shareStatus").toString(); }

    QQuickItem* FindItem(const QString& name) const { return Window()->findChild<QQuickItem*>(name); }

    // OK on the message on screen, as a user reads it and closes it; the next
    // one in the queue shows.
    void AnswerDialog()
    {
        // Fails the test when no message is up to answer.
        mivo::qt::DialogController* dialog = controller->GetDialogController();
        QVERIFY(dialog != nullptr && dialog->GetQmlObject() != nullptr);
        auto* okay = dialog->GetQmlObject()->findChild<QQuickItem*>(QStringLiteral("okayButton"));
        QVERIFY(okay != nullptr);
        // Raises the OK button's clicked signal, as the QML does on a press.
        QVERIFY(QMetaObject::invokeMethod(okay, "clicked"));
        // Lets the dialog close and the next queued message show before the caller reads it.
        QCoreApplication::processEvents();
    }

    // A Cut of two bars made with the Cut tool, `barsIn` bars into the song;
    // cutStart is where it starts.
    void MakeCut(int barsIn = 2)
    {
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const int songStart = static_cast<int>(player->GetCurrentStartTickIndex());
        // e.g. `barsIn` 3 with the song at tick 0: the cut runs from 5760 to 9600.
        const int start = songStart + barsIn * 1920;
        controller->onCutButton(start, start + 2 * 1920);
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        // The tick the player gives for the cut's bar, which later checks use to find the Cut
        // event.
        cutStart = player->GetBarBeatByTick(static_cast<unsigned>(start)).tick;
        QTRY_VERIFY(HasEvent(*player, 'B', cutStart));
        // A made cut is unsaved.
        QVERIFY(controller->HasUnsavedEdits());
    }

    fs::path ServedShowFolder() const { return servedShow; }

    // The attacca state the song list shows for a song ("plays", "continue", "x").
    QString SongStatus(const QString& songNumber) const
    {
        // Roles are looked up by name; a name the model lacks gives role 0.
        const QAbstractItemModel* songs = controller->GetEditController()->GetSongListModel();
        const QHash<int, QByteArray> roles = songs->roleNames();
        const int numberRole = roles.key("song_number");
        const int statusRole = roles.key("status");
        for (int row = 0; row < songs->rowCount(); ++row) {
            // The first row with that song number decides; an unlisted song gives an empty string.
            if (songs->index(row, 0).data(numberRole).toString() == songNumber) {
                return songs->index(row, 0).data(statusRole).toString();
            }
        }
        return {};
    }

    // Reset explicitly in cleanup; declared so that default destruction would also end the
    // controller before the engine and product.
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<WebServiceProcess> service;
    std::unique_ptr<RecordingProduct> product;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<MusicalMainController> controller;
    std::unique_ptr<QSignalSpy> created;
    // The show folder InstallServedShow set up; empty until it runs.
    fs::path servedShow;
    // Set by MakeCut, read by later checks of the same test.
    unsigned cutStart = 0;
};

// A full application, as the tests open real windows and click in them.
QTEST_MAIN(MainWindowEditsTest)
#include "tst_main_window_edits.moc"
