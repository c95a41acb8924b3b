/*
 * Tests drive the edit model, the edit bar's controller and the song, marker and event list
 * controllers against a player built on a show written into a temporary folder, checking both
 * model state and the enabled state of controls in a QML edit panel view. Before each test, init
 * writes a three-song show, wraps a manually clocked player in a ShowManager, subscribes to five
 * notification names and builds a fresh view. Cleanup then removes the subscriptions first, so no
 * callback outlives the fixture it captured. Edits go through the ShowManager's editor, and the
 * model's lists pick them up only after the tests call its refresh methods. Each received
 * notification is appended to notices, and tests compare exact sequences of them.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_player_core/Interface.h>

#include <memory>
#include <string>
#include <vector>

#include "BarsBeatsEventSequence.h"
#include "EditModel.h"
#include "EditPanelFixture.h"
#include "EventListController.h"
#include "EventListModel.h"
#include "FrameTestShow.h"
#include "InterfaceTestShow.h"
#include "MarkerListController.h"
#include "MarkerListModel.h"
#include "ShowManager.h"
#include "SongListController.h"
#include "SongListModel.h"
#include "TimelineEditController.h"

// Links the static QML plugins into the test binary so the view's QML types can be found.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace {

// The event comes from CL::MakeMivoEvent for the one-character code, with start and end in ticks;
// the tests pass an end of 0 for events with no end.
std::unique_ptr<cmn::MivoEvent> MakeEvent(unsigned char code, std::uint32_t start, std::uint32_t end)
{
    auto event = CL::MakeMivoEvent(code);
    event->SetStart(start);
    event->SetEnd(end);
    return event;
}

// A marker is an event with code 'E' and no end, whose value holds the name; tests read the name
// back through value() and list role 257.
std::unique_ptr<cmn::MivoEvent> MakeMarker(std::uint32_t tick, const std::string& name)
{
    auto marker = MakeEvent('E', tick, 0);
    marker->SetValue(name);
    return marker;
}

// The control argument names a property of the bar item that holds the control's item, and the
// result is that item's enabled state.
bool Enabled(QQuickItem* bar, const char* control)
{
    return bar->property(control).value<QQuickItem*>()->isEnabled();
}

} // namespace

// The edit model, the edit bar's controller and the three list controllers on
// the edit panel view, over the product's player on a show the test writes.
class EditPanelControllersTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new folder for each test keeps shows apart; cleanup deletes it by resetting the
        // pointer.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        show = dir->filePath(QStringLiteral("show")).toStdString();
        // Song 10 between 1 and 2 in the file: the list goes by number.
        frame_test::WriteShow(show, { "1", "10", "2" });
        showManager = std::make_shared<mivo::ShowManager>(
            interface_test::MakePlayer(show, nullptr, mivo_midi::ManualTimeSource::Mode::Manual));
        player = showManager->GetPlayer();
        // Cleared before subscribing so a test sees only notifications raised during its own run.
        notices.clear();
        Listen(notify::names::editModelUpdatedSelectedMivoEvent);
        Listen(notify::names::editModelChangeLogNeedsSave);
        Listen(notify::names::editModelChangeLogNeedsUpload);
        Listen(notify::names::EVT_MARKER_PANEL_SELECTED);
        Listen(notify::names::EVT_CHANGE_LOG_PANEL_SELECTED);
        view = std::make_unique<edits_test::EditPanelView>();
    }

    // All callbacks, including those the list tests add with lambdas holding a local model, are
    // registered with this as target, so this one call drops them before anything they reach is
    // destroyed. The view goes next, then the player handle, then the ShowManager after Shutdown.
    void cleanup()
    {
        notify::callbackDispatcher.RemoveCallbacksForTarget(this);
        view.reset();
        player.reset();
        if (showManager) {
            showManager->Shutdown();
        }
        showManager.reset();
        dir.reset();
    }

    // A minor of -1 means no changelog is saved; rows expect an upload to be needed only for a
    // nonzero minor, e.g. 3 gives true and 0 gives false.
    void shareStartsByMinorVersion_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("needsUpload");
        QTest::newRow("never saved") << -1 << false;
        QTest::newRow("minor 0") << 0 << false;
        QTest::newRow("minor 3") << 3 << true;
    }

    void shareStartsByMinorVersion()
    {
        QFETCH(int, minor);
        QFETCH(bool, needsUpload);
        // The changelog has to be saved before the model is built, because the model reads the
        // upload state when it is constructed.
        if (minor >= 0) {
            player->SaveChangelog(2, minor);
        }
        mivo::qt::EditModel model(showManager, false);
        // Construction reports exactly one notification, the upload flag, and never sets
        // needsSave; the current song is the first by number.
        QCOMPARE(model.needsUpload, needsUpload);
        QCOMPARE(model.needsSave, false);
        QCOMPARE(model.songNumber, std::string("1"));
        QVERIFY(model.barsBeats != nullptr);
        QVERIFY(!model.barsBeats->empty());
        QCOMPARE(
            notices, (QStringList { Notice(notify::names::editModelChangeLogNeedsUpload, needsUpload) }));

        // With permission granted, Share follows needsUpload, and Save stays off because nothing
        // needs saving.
        mivo::qt::TimelineEditController bar(&model, view->Child("editBarControl"), view->Engine(), true);
        bar.UpdateButtons();
        QCOMPARE(Enabled(view->Child("editBarControl"), "shareControl"), needsUpload);
        QVERIFY(!Enabled(view->Child("editBarControl"), "saveControl"));
    }

    void selectionRules()
    {
        // OSC is off here (second argument false); a vamp, a marker and an OSC cue are added, then
        // both lists are refreshed so they contain them.
        mivo::qt::EditModel model(showManager, false);
        Editor()->AddEvent(*MakeEvent('@', 480, 1920));
        Editor()->AddEvent(*MakeMarker(960, "Verse"));
        auto cue = MakeEvent('S', 1440, 0);
        CL::OscProperties properties;
        properties.Message = "/mivo/volume -6";
        cue->SetOscProperties(properties);
        Editor()->AddEvent(*cue);
        model.RefreshPanelEvents();
        model.RefreshMarkers();
        QVERIFY(!model.panelEvents.empty());
        QCOMPARE(model.markers.size(), std::size_t(1));
        const cmn::MivoEvent* vamp = FindPanelEvent(model, '@');
        QVERIFY(vamp != nullptr);
        // Cleared so the counts below start from zero.
        notices.clear();

        // The first selection raises one notice; selecting the same pointer again raises none.
        model.SetSelectedEvent(vamp);
        QCOMPARE(model.selectedEvent, vamp);
        QCOMPARE(notices.size(), 1);
        model.SetSelectedEvent(vamp);
        QCOMPARE(notices.size(), 1);

        // A timeline's copy that equals the row becomes the selection itself.
        const std::shared_ptr<cmn::MivoEvent> copy = CL::CopyMivoEvent(*vamp);
        model.SetSelectedEvent(copy.get());
        QCOMPARE(model.selectedEvent, copy.get());
        QCOMPARE(notices.size(), 2);

        // A marker from the model's marker list is also accepted, raising the third notice.
        model.SetSelectedEvent(model.markers.front());
        QCOMPARE(model.selectedEvent, model.markers.front());
        QCOMPARE(notices.size(), 3);

        // Neither a panel event nor a marker: clears, and then does nothing.
        const auto stranger = MakeEvent('@', 5, 6);
        model.SetSelectedEvent(stranger.get());
        QVERIFY(model.selectedEvent == nullptr);
        QCOMPARE(notices.size(), 4);
        // With the selection already empty, neither the stranger again nor nullptr raises a
        // notice, so the count stays at 4.
        model.SetSelectedEvent(stranger.get());
        model.SetSelectedEvent(nullptr);
        QCOMPARE(notices.size(), 4);

        // With OSC off a cue is neither selected nor deleted.
        const std::shared_ptr<cmn::MivoEvent> cueCopy = CL::CopyMivoEvent(*cue);
        QVERIFY(!model.IsPanelEvent(cueCopy.get()));
        model.SetSelectedEvent(cueCopy.get());
        QVERIFY(model.selectedEvent == nullptr);
        // Setting the field directly bypasses the panel-event check; DeleteSelectedEvent then
        // leaves the selection in place, and the cue stays in the log.
        model.selectedEvent = cueCopy.get();
        model.DeleteSelectedEvent();
        QCOMPARE(model.selectedEvent, cueCopy.get());
        // The undo history still holds the three additions above, so CanUndo is true.
        QVERIFY(Editor()->CanUndo());
        const std::size_t before = player->GetChangeLogPanelEvents().size();

        // Selecting the real vamp row lets the delete remove it: one selection notice and one
        // event fewer in the change-log panel events.
        model.selectedEvent = nullptr;
        model.SetSelectedEvent(vamp);
        notices.clear();
        model.DeleteSelectedEvent();
        QVERIFY(model.selectedEvent == nullptr);
        QCOMPARE(notices, QStringList { "editModelUpdatedSelectedMivoEvent" });
        QCOMPARE(player->GetChangeLogPanelEvents().size(), before - 1);
    }

    void oscCueSelectableWithOsc()
    {
        // The second argument turns OSC on, the opposite of selectionRules.
        mivo::qt::EditModel model(showManager, true);
        auto cue = MakeEvent('S', 1440, 0);
        CL::OscProperties properties;
        properties.Message = "/mivo/sfx/door/play";
        cue->SetOscProperties(properties);
        Editor()->AddEvent(*cue);
        model.RefreshPanelEvents();
        const cmn::MivoEvent* stored = FindPanelEvent(model, 'S');
        // Whether the player lists OSC cues among panel events is outside this test's control, so
        // it skips rather than fails.
        if (stored == nullptr) {
            QSKIP("the player lists no OSC cues among the panel events");
        }
        // With OSC on, the stored cue stays selected instead of being cleared.
        model.SetSelectedEvent(stored);
        QCOMPARE(model.selectedEvent, stored);
    }

    // History "none" means no edit, "undo" means one edit, and "redo" means one edit followed by
    // its undo.
    void editBarButtons_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("needsSave");
        QTest::addColumn<bool>("needsUpload");
        QTest::addColumn<QString>("history");
        QTest::addColumn<bool>("selected");

        QTest::newRow("fresh") << true << false << false << "none" << false;
        QTest::newRow("after an edit") << true << true << true << "undo" << true;
        QTest::newRow("after an undo") << true << true << true << "redo" << false;
        QTest::newRow("saved, not shared") << true << false << true << "undo" << false;
        QTest::newRow("selected only") << true << false << false << "none" << true;
        QTest::newRow("no permission, everything set") << false << true << true << "undo" << true;
        QTest::newRow("no permission, redo") << false << true << true << "redo" << true;
    }

    void editBarButtons()
    {
        QFETCH(bool, permission);
        QFETCH(bool, needsSave);
        QFETCH(bool, needsUpload);
        QFETCH(QString, history);
        QFETCH(bool, selected);

        mivo::qt::EditModel model(showManager, false);
        QQuickItem* barView = view->Child("editBarControl");
        // The spy is attached before any edit, so the single emission asserted below counts every
        // signal from the edits and both update calls together.
        mivo::qt::TimelineEditController bar(&model, barView, view->Engine(), permission);
        QSignalSpy states(&bar, &mivo::qt::TimelineEditController::UndoRedoStateUpdated);
        if (history != QStringLiteral("none")) {
            Editor()->AddEvent(*MakeEvent('B', 0, 480));
        }
        if (history == QStringLiteral("redo")) {
            Editor()->Undo();
        }
        model.RefreshPanelEvents();
        // The flags are set directly, without the notifications the controller's setters raise.
        model.needsSave = needsSave;
        model.needsUpload = needsUpload;
        if (selected) {
            // The first panel event is used if there is one; otherwise a static 'B' event is used,
            // which stays alive across every row.
            model.selectedEvent = model.panelEvents.empty() ? nullptr : model.panelEvents.front().get();
            if (model.selectedEvent == nullptr) {
                static const auto standIn = MakeEvent('B', 0, 480);
                model.selectedEvent = standIn.get();
            }
        }
        bar.UpdateButtons();
        bar.UpdateEditButtons();

        // Every control is off without permission. For example, in the row "after an undo", Redo,
        // Save and Share are on, while Undo, Edit and Delete are off.
        const bool canUndo = permission && history == QStringLiteral("undo");
        const bool canRedo = permission && history == QStringLiteral("redo");
        QCOMPARE(Enabled(barView, "undoButtonControl"), canUndo);
        QCOMPARE(Enabled(barView, "redoButtonControl"), canRedo);
        QCOMPARE(Enabled(barView, "saveControl"), permission && needsSave);
        QCOMPARE(Enabled(barView, "shareControl"), permission && needsUpload);
        QCOMPARE(Enabled(barView, "editButtonControl"), permission && selected);
        QCOMPARE(Enabled(barView, "deleteButtonControl"), permission && selected);
        QCOMPARE(states.count(), 1);
        // The signal's arguments are, in order: can undo, can redo, save enabled and share
        // enabled.
        QCOMPARE(states.first(),
            (QVariantList { canUndo, canRedo, permission && needsSave, permission && needsUpload }));

        // Withdrawing the permission disables all six at once.
        bar.OnAdminPermissionSet(false);
        for (const char* control : { "undoButtonControl", "redoButtonControl", "saveControl", "shareControl",
                 "editButtonControl", "deleteButtonControl" }) {
            QVERIFY2(!Enabled(barView, control), control);
        }
        // Cleared so the selection does not point into the model's rows once the test function
        // returns.
        model.selectedEvent = nullptr;
    }

    void editBarClicksAndFlags()
    {
        mivo::qt::EditModel model(showManager, false);
        QQuickItem* barView = view->Child("editBarControl");
        mivo::qt::TimelineEditController bar(&model, barView, view->Engine(), true);
        notices.clear();

        // Both flags are set, with the save notice raised before the upload notice, and Save
        // becomes enabled.
        bar.SetNeedsSaveAndUpload();
        QVERIFY(model.needsSave && model.needsUpload);
        QCOMPARE(notices,
            (QStringList { Notice(notify::names::editModelChangeLogNeedsSave, true),
                Notice(notify::names::editModelChangeLogNeedsUpload, true) }));
        QVERIFY(Enabled(barView, "saveControl"));

        // A click on Save disables it before the save runs; Share does the same
        // to Save only.
        QMetaObject::invokeMethod(barView, "saveButton");
        QVERIFY(!Enabled(barView, "saveControl"));
        QVERIFY(Enabled(barView, "shareControl"));
        // The save failed: the flag still stands, so Save comes back.
        bar.UpdateButtons();
        QVERIFY(Enabled(barView, "saveControl"));
        // A click on Share turns Save off and leaves Share on.
        QMetaObject::invokeMethod(barView, "shareButton");
        QVERIFY(!Enabled(barView, "saveControl"));
        QVERIFY(Enabled(barView, "shareControl"));

        notices.clear();
        // Only the save notice is raised, with false; Share keeps its state.
        bar.ClearNeedsSave();
        QCOMPARE(notices, QStringList { Notice(notify::names::editModelChangeLogNeedsSave, false) });
        QVERIFY(!Enabled(barView, "saveControl"));
        QVERIFY(Enabled(barView, "shareControl"));
        notices.clear();
        // Both notices are raised with false, in the same order they were set.
        bar.ClearNeedsSaveAndUpload();
        QCOMPARE(notices,
            (QStringList { Notice(notify::names::editModelChangeLogNeedsSave, false),
                Notice(notify::names::editModelChangeLogNeedsUpload, false) }));
        QVERIFY(!Enabled(barView, "shareControl"));

        // This turns Save on even though needsSave is now false.
        bar.SetSaveEnabled(true);
        QVERIFY(Enabled(barView, "saveControl"));

        // Edit needs a selection, because its signal carries the selected event's pointer. Each
        // QML click handler raises its controller signal once.
        const auto event = MakeEvent('B', 0, 480);
        model.selectedEvent = event.get();
        QSignalSpy edits(&bar, &mivo::qt::TimelineEditController::EditButtonSignal);
        QSignalSpy deletes(&bar, &mivo::qt::TimelineEditController::DeleteRequested);
        QSignalSpy undos(&bar, &mivo::qt::TimelineEditController::UndoRequested);
        QSignalSpy redos(&bar, &mivo::qt::TimelineEditController::RedoRequested);
        QMetaObject::invokeMethod(barView, "editButton");
        QMetaObject::invokeMethod(barView, "deleteButton");
        QMetaObject::invokeMethod(barView, "undoButton");
        QMetaObject::invokeMethod(barView, "redoButton");
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.first().first().value<cmn::MivoEvent*>(), event.get());
        QCOMPARE(deletes.count(), 1);
        QCOMPARE(undos.count(), 1);
        QCOMPARE(redos.count(), 1);
        // The event is local to this test, so the selection is dropped before it goes.
        model.selectedEvent = nullptr;
    }

    void songList()
    {
        QQuickItem* listView = view->Child("songListControl");
        mivo::qt::SongListController songs(listView, player.get());
        // The tester checks the model's invariants throughout the test and reports any breach as a
        // QtTest failure.
        QAbstractItemModelTester tester(
            songs.GetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* model = listView->property("model").value<mivo::qt::SongListModel*>();
        QCOMPARE(model, songs.GetModel());
        QStringList numbers;
        for (int row = 0; row < model->rowCount(); ++row) {
            // Role 257 is the song number; the expected order 1, 2, 10 differs from the file's
            // order 1, 10, 2.
            numbers.append(model->data(model->index(row), 257).toString());
        }
        QCOMPARE(numbers, (QStringList { "1", "2", "10" }));

        // The loaded song's row loads nothing; another row loads its song.
        QMetaObject::invokeMethod(listView, "itemClicked", Q_ARG(int, 0));
        QCOMPARE(player->GetCurrentSongNumber(), std::string("1"));
        QMetaObject::invokeMethod(listView, "itemClicked", Q_ARG(int, 2));
        QCOMPARE(player->GetCurrentSongNumber(), std::string("10"));
        QMetaObject::invokeMethod(listView, "itemClicked", Q_ARG(int, 7));
        QCOMPARE(player->GetCurrentSongNumber(), std::string("10"));

        QSignalSpy states(&songs, &mivo::qt::SongListController::AttaccaStateChanged);
        // Three clicks on song 2 step its attacca state through 1, 2 and 0. The signal carries the
        // song number, then the state.
        for (int click = 0; click < 3; ++click) {
            QMetaObject::invokeMethod(listView, "attaccaStateChanged", Q_ARG(QString, QStringLiteral("2")));
        }
        QCOMPARE(states.count(), 3);
        QCOMPARE(states.at(0).at(1).value<UInt8>(), UInt8(1));
        QCOMPARE(states.at(1).at(1).value<UInt8>(), UInt8(2));
        QCOMPARE(states.at(2).at(1).value<UInt8>(), UInt8(0));
        QCOMPARE(states.at(2).at(0).value<std::string>(), std::string("2"));
        // A song that is not listed reaches nobody.
        QMetaObject::invokeMethod(listView, "attaccaStateChanged", Q_ARG(QString, QStringLiteral("7")));
        QCOMPARE(states.count(), 3);

        // Selecting the current song again keeps row 2; an unknown number such as 99 sets
        // currentIndex to 3, one past the three rows.
        songs.SelectSong("10");
        QCOMPARE(listView->property("currentIndex").toInt(), 2);
        songs.SelectSong("10");
        QCOMPARE(listView->property("currentIndex").toInt(), 2);
        songs.SelectSong("99");
        QCOMPARE(listView->property("currentIndex").toInt(), 3);

        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // A change made in the player appears only after RefreshAttaccaStates, which raises one
        // dataChanged; role 258 reads "continue" for state 1.
        player->SetAttacca("2", 1);
        songs.RefreshAttaccaStates();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model->data(model->index(1), 258).toString(), QStringLiteral("continue"));
    }

    void markerRowsFollowTheMarkers()
    {
        mivo::qt::EditModel model(showManager, false);
        // Added out of tick order: the row a user clicks must be the marker that
        // gets selected.
        Editor()->AddEvent(*MakeMarker(3840, "C: the chorus"));
        Editor()->AddEvent(*MakeMarker(0, "A: <b>intro</b>"));
        Editor()->AddEvent(*MakeMarker(1920, "B: verse"));
        QQuickItem* listView = view->Child("markerListControl");
        mivo::qt::MarkerListController markers(listView, &model);
        auto* listModel = markers.GetModel();
        QAbstractItemModelTester tester(listModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The rows come out in tick order (0, 1920, 3840), matching the model's marker list, with
        // no row current at first.
        QCOMPARE(listModel->rowCount(), 3);
        QCOMPARE(model.markers.size(), std::size_t(3));
        QCOMPARE(listView->property("currentIndex").toInt(), -1);

        // The edit controller's part: select the model's marker at the row reported.
        notify::callbackDispatcher.AddCallback(
            this, notify::names::EVT_MARKER_PANEL_SELECTED, [&model](void* payload) {
                // The payload points at the int row index the list reports.
                model.SetSelectedEvent(model.markers.at(*static_cast<int*>(payload)));
            });
        QSignalSpy items(&markers, &mivo::qt::MarkerListController::CurrentItemChangedSignal);
        // Rows are visited out of order; each time, the selected marker's value matches the row's
        // name, and the emitted item's tick matches that row's.
        for (int row : { 2, 0, 1 }) {
            listView->setProperty("currentIndex", row);
            QVERIFY(model.selectedEvent != nullptr);
            QCOMPARE(QString::fromStdString(model.selectedEvent->value()),
                listModel->data(listModel->index(row), 257).toString());
            QCOMPARE(items.last().first().value<MarkerInfoItem>().tick, listModel->ItemAt(row).tick);
        }
        // Markup in a name is kept as literal text.
        QCOMPARE(listModel->data(listModel->index(0), 257).toString(), QStringLiteral("A: <b>intro</b>"));
        // Bar and beat, so that two markers in one bar read apart.
        QCOMPARE(listModel->data(listModel->index(1), 258).toString(),
            QString::fromStdString(player->GetBarString(1920)) + QStringLiteral(":1"));

        // Chosen from outside: selected in the model, not echoed back.
        const int echoes = items.count();
        // The row and the model's selection both follow, but no CurrentItemChangedSignal is
        // raised.
        markers.SelectMarker(*model.markers.at(2));
        QCOMPARE(listView->property("currentIndex").toInt(), 2);
        QCOMPARE(model.selectedEvent, model.markers.at(2));
        QCOMPARE(items.count(), echoes);

        QSignalSpy passed(&markers, &mivo::qt::MarkerListController::PassedIndexChanged);
        // Setting the same passedIndex twice raises the change signal once, and the value is
        // passed on to the view.
        markers.setProperty("passedIndex", 1);
        markers.setProperty("passedIndex", 1);
        QCOMPARE(passed.count(), 1);
        QCOMPARE(listView->property("passedIndex").toInt(), 1);
        // -1 leaves the view with no current row.
        markers.SetCurrentIndex(-1);
        QCOMPARE(listView->property("currentIndex").toInt(), -1);
    }

    void reloadWithSelectedMarker()
    {
        mivo::qt::EditModel model(showManager, false);
        Editor()->AddEvent(*MakeMarker(960, "Verse"));
        // The returned string is the saved changelog, which is read back below.
        const std::string saved = player->SaveChangelog(1, 0);
        QQuickItem* listView = view->Child("markerListControl");
        mivo::qt::MarkerListController markers(listView, &model);
        model.SetSelectedEvent(model.markers.front());
        QVERIFY(model.selectedEvent != nullptr);

        // The changelog is read again: the markers the model points to are gone.
        showManager->LoadChangelog(saved);
        notices.clear();
        // The delete clears the selection and the model's marker list and raises one selection
        // notice, but removes nothing from the player, which still has its one marker.
        model.DeleteSelectedEvent();
        QVERIFY(model.selectedEvent == nullptr);
        QVERIFY(model.markers.empty());
        QCOMPARE(notices, QStringList { "editModelUpdatedSelectedMivoEvent" });
        QCOMPARE(player->GetMarkers("").size(), std::size_t(1));

        // After the list refreshes, the markers are the new ones.
        markers.Refresh();
        QCOMPARE(model.markers.size(), std::size_t(1));
        model.SetSelectedEvent(model.markers.front());
        QCOMPARE(model.selectedEvent, model.markers.front());

        // A marker deleted by an edit: its pointer is dropped before any use.
        model.DeleteSelectedEvent();
        QVERIFY(model.selectedEvent == nullptr);
        model.SetSelectedEvent(nullptr);
        QVERIFY(model.markers.empty());
    }

    void eventList()
    {
        mivo::qt::EditModel model(showManager, false);
        // A vamp, an 'L' event with int value 2, an 'N' event with no end and an 'M' event are
        // added; the show may list more rows.
        Editor()->AddEvent(*MakeEvent('@', 480, 1920));
        auto click = MakeEvent('L', 1920, 3840);
        click->SetIntValue(2);
        Editor()->AddEvent(*click);
        Editor()->AddEvent(*MakeEvent('N', 960, 0));
        Editor()->AddEvent(*MakeEvent('M', 2400, 2880));
        QQuickItem* listView = view->Child("eventListControl");
        mivo::qt::EventListController events(listView, &model);
        auto* listModel = events.GetModel();
        QAbstractItemModelTester tester(listModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(listModel->rowCount(), static_cast<int>(model.panelEvents.size()));
        QVERIFY(listModel->rowCount() >= 4);

        // Rows match panelEvents index for index. Role 257 is the bar of the start, role 258 is
        // the bar of the end for paired events and "-" otherwise, and role 261 holds nothing for
        // these rows.
        for (int row = 0; row < listModel->rowCount(); ++row) {
            const cmn::MivoEvent& event = *model.panelEvents[static_cast<std::size_t>(row)];
            const QModelIndex index = listModel->index(row);
            QCOMPARE(listModel->ItemAt(row), MakeEventInfoItem(event));
            QCOMPARE(listModel->data(index, 257).toString(),
                QString::fromStdString(player->GetBarString(event.start())));
            QCOMPARE(listModel->data(index, 258).toString(),
                event.IsPairedEvent() ? QString::fromStdString(player->GetBarString(event.end()))
                                      : QStringLiteral("-"));
            QVERIFY(!listModel->data(index, 261).isValid());
        }
        QStringList types;
        for (int row = 0; row < listModel->rowCount(); ++row) {
            // Role 259 is the type's name.
            types.append(listModel->data(listModel->index(row), 259).toString());
        }
        QVERIFY(types.contains("Vamp"));
        QVERIFY(types.contains("Skip"));
        QVERIFY(!types.contains("Fermata"));
        QVERIFY(types.contains("Caesura"));

        // The edit controller's part: select the model's event at the row reported.
        notify::callbackDispatcher.AddCallback(
            this, notify::names::EVT_CHANGE_LOG_PANEL_SELECTED, [&model](void* payload) {
                model.SetSelectedEvent(
                    model.panelEvents.at(static_cast<std::size_t>(*static_cast<int*>(payload))).get());
            });
        QSignalSpy items(&events, &mivo::qt::EventListController::CurrentItemChangedSignal);
        // Setting the row raises one item signal carrying row 1's item, and through the callback
        // it selects panelEvents[1].
        listView->setProperty("currentIndex", 1);
        QCOMPARE(model.selectedEvent, model.panelEvents.at(1).get());
        QCOMPARE(items.count(), 1);
        QCOMPARE(items.first().first().value<EventInfoItem>(), listModel->ItemAt(1));

        // Chosen on the timeline: the row follows, nothing is echoed back.
        events.SelectEvent(*model.panelEvents.at(0));
        QCOMPARE(listView->property("currentIndex").toInt(), 0);
        QCOMPARE(model.selectedEvent, model.panelEvents.at(0).get());
        QCOMPARE(items.count(), 1);
        // An event that is not in the list leaves no row current.
        const auto stranger = MakeEvent('@', 5, 6);
        events.SelectEvent(*stranger);
        QCOMPARE(listView->property("currentIndex").toInt(), -1);

        QSignalSpy edits(&events, &mivo::qt::EventListController::EditSelectedItem);
        // The QML call raises the controller's EditSelectedItem once.
        QMetaObject::invokeMethod(listView, "editSelectedItem");
        QCOMPARE(edits.count(), 1);

        // An undo and a refresh: one row less, nothing current.
        model.selectedEvent = nullptr;
        const int rows = listModel->rowCount();
        // The undo reverts the last addition. The row set before Refresh adds the second item
        // signal; Refresh then shows one row fewer and no current row.
        Editor()->Undo();
        listView->setProperty("currentIndex", 2);
        events.Refresh();
        QCOMPARE(listModel->rowCount(), rows - 1);
        QCOMPARE(listView->property("currentIndex").toInt(), -1);
        QCOMPARE(items.count(), 2);
    }

private:
    // Every edit in these tests goes through the editor the ShowManager hands out for editing.
    CL::Editor* Editor() { return showManager->GetEditorForEditing(); }

    // Returns the first panel event with the code, or nullptr when none has it.
    static const cmn::MivoEvent* FindPanelEvent(const mivo::qt::EditModel& model, unsigned char code)
    {
        for (const auto& event : model.panelEvents) {
            if (event->code() == code) {
                return event.get();
            }
        }
        return nullptr;
    }

    // The name followed by " true" or " false", the form compared against notices.
    static QString Notice(const char* name, bool flag)
    {
        return QString::fromLatin1(name) + (flag ? QStringLiteral(" true") : QStringLiteral(" false"));
    }

    // Only the two change-log flag notifications carry a bool payload, so only they are recorded
    // with their flag; the others are recorded by name alone. The name pointer is captured, so it
    // must stay valid while subscribed.
    void Listen(const char* name)
    {
        const std::string key = name;
        const bool carriesFlag = key == notify::names::editModelChangeLogNeedsSave
            || key == notify::names::editModelChangeLogNeedsUpload;
        notify::callbackDispatcher.AddCallback(this, name, [this, name, carriesFlag](void* payload) {
            notices.append(
                carriesFlag ? Notice(name, *static_cast<bool*>(payload)) : QString::fromLatin1(name));
        });
    }

    // Owns the temporary folder that holds the show; resetting it deletes the folder.
    std::unique_ptr<QTemporaryDir> dir;
    std::string show;
    std::shared_ptr<mivo::ShowManager> showManager;
    // The player shared out of the ShowManager; it is released before the manager shuts down.
    std::shared_ptr<Interface> player;
    std::unique_ptr<edits_test::EditPanelView> view;
    // Notifications in the order received, each in the form Notice builds, or the bare name.
    QStringList notices;
};

QTEST_MAIN(EditPanelControllersTest)
#include "tst_edit_panel_controllers.moc"
