/*
 * Checks the edit controller on the edit panel view against a recording player on the small test
 * show, so that every change it makes is judged by the changelog, the timeline's regions, the list
 * models, the edit bar's buttons and the notes actually heard. Open builds the player, show
 * manager, edit model, permissions, panel view, timeline view, timeline controller and edit
 * controller in that order, each fed from the ones before it, and Close tears them down in
 * reverse. An error spy on the controller counts reported failures, and Played rewinds, plays song
 * "1" to its end and returns the pitches of its note-ons. Tests change the shared permissions
 * member in place and expect the controller to follow.
 */
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <mivo_bellwyn2/Bellwyn2Interface.h>
#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/RecorderSink.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "EditController.h"
#include "EditModel.h"
#include "EditPanelFixture.h"
#include "EventListController.h"
#include "EventListModel.h"
#include "InterfaceTestShow.h"
#include "MarkerListController.h"
#include "MarkerListModel.h"
#include "Permissions.h"
#include "ShowManager.h"
#include "TimeRegionController.h"
#include "TimelineController.h"
#include "TimelineEditController.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace {

constexpr unsigned int kQuarter = interface_test::kSmallTicksPerQuarter;
constexpr const char* kReadOnlyText = "This changelog is read-only: it cannot be changed.";

// Song "1" of the small show plays one note a quarter, pitches rising from 40:
// what a cut from `from` to `to` leaves of it.
std::vector<int> SongOneWithout(unsigned int from = 0, unsigned int to = 0)
{
    std::vector<int> pitches;
    int pitch = 40;
    for (unsigned int tick = 0; tick < interface_test::kSmallSongEnd; tick += kQuarter, ++pitch) {
        if (tick < from || tick >= to) {
            pitches.push_back(pitch);
        }
    }
    return pitches;
}

// An event as the changelog holds it, for comparing states.
using EventState = std::tuple<int, unsigned int, unsigned int, int, std::string>;
using Span = std::pair<unsigned int, unsigned int>;

} // namespace

// Emits value edits as a queued or connected signal would bring them.
class ValueEditSender : public QObject {
    Q_OBJECT
signals:
    void intEdit(const cmn::MivoEvent& event, int value);
};

// The edit controller on the edit panel view over a recording player on the
// small show: each change it makes must be heard when the song plays.
class EditControllerTest : public QObject {
    Q_OBJECT
private slots:
    // An auto-advancing clock lets Played run the song to its end without driving time by hand.
    void init() { Open(mivo_midi::ManualTimeSource::Mode::AutoAdvance); }

    void cleanup()
    {
        Close();
        // The temporary show folder is dropped only after Close has released the player that reads
        // it; Open reuses it within one test.
        temp.reset();
    }

    void eachChangeIsHeardAndReenablesSave()
    {
        // Before any edit the whole song is heard and the timeline shows no region.
        QCOMPARE(Played(), SongOneWithout());
        QVERIFY(Regions().empty());

        // Made: the cut of beats 3 and 4.
        controller->onMivoMakeEvent(CL::Cut(2 * kQuarter, 4 * kQuarter, "", 0));
        QCOMPARE(Played(), SongOneWithout(2 * kQuarter, 4 * kQuarter));
        QCOMPARE(controller->GetEventListModel()->rowCount(), 1);
        QCOMPARE(Regions(), (std::vector<Span> { { 2 * kQuarter, 4 * kQuarter } }));
        QVERIFY(SaveEnabled());

        // Dragged on the timeline: the main window moves the region's own event,
        // then refreshes.
        controller->OnChangeLogSaved();
        QVERIFY(!SaveEnabled());
        // The region's own stored event is moved, as the main window does, and RefreshAfterEdit
        // then brings the views up to date.
        const cmn::MivoEvent* dragged = timeline->GetRegions().front()->GetEvent();
        controller->onMivoMoveEvent(*dragged, 6 * kQuarter, 8 * kQuarter, false, false);
        controller->RefreshAfterEdit({}, false);
        QCOMPARE(Played(), SongOneWithout(6 * kQuarter, 8 * kQuarter));
        QCOMPARE(Regions(), (std::vector<Span> { { 6 * kQuarter, 8 * kQuarter } }));
        QVERIFY(SaveEnabled());

        // Deleted while selected in the event list.
        controller->OnChangeLogSaved();
        // The selection in the edit model is what DeleteRequested removes.
        SelectEventRow(0);
        QVERIFY(editModel->selectedEvent != nullptr);
        controller->DeleteRequested();
        QCOMPARE(Played(), SongOneWithout());
        QCOMPARE(controller->GetEventListModel()->rowCount(), 0);
        QVERIFY(Regions().empty());
        QVERIFY(SaveEnabled());

        controller->OnChangeLogSaved();
        // Undo brings back the cut as it stood after the drag, from 6 to 8 quarters.
        controller->UndoRequested();
        QCOMPARE(Played(), SongOneWithout(6 * kQuarter, 8 * kQuarter));
        QCOMPARE(controller->GetEventListModel()->rowCount(), 1);
        QCOMPARE(Regions(), (std::vector<Span> { { 6 * kQuarter, 8 * kQuarter } }));
        QVERIFY(SaveEnabled());

        controller->OnChangeLogSaved();
        controller->RedoRequested();
        QCOMPARE(Played(), SongOneWithout());
        QVERIFY(Regions().empty());
        QVERIFY(SaveEnabled());
        QCOMPARE(errors->count(), 0);
    }

    void failuresAreReportedAndLeaveTheChangelog_data()
    {
        // The expected text is a prefix: the reported message must begin with it and go on past
        // it.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("savedBefore");
        QTest::addColumn<QString>("text");
        QTest::newRow("add, unsaved before") << "add" << false << "The edit could not be made on this song. ";
        QTest::newRow("add, saved before") << "add" << true << "The edit could not be made on this song. ";
        QTest::newRow("drag") << "drag" << true << "The edit could not be completed because: ";
        QTest::newRow("delete") << "delete" << true << "The edit could not be deleted: ";
        QTest::newRow("value by signal") << "value by signal" << true << "The edit could not be completed: ";
    }

    void failuresAreReportedAndLeaveTheChangelog()
    {
        QFETCH(QString, change);
        QFETCH(bool, savedBefore);
        QFETCH(QString, text);
        // A vamp from 2 to 4 quarters with value 2; Stored('@') below reads it back, as it is then
        // the only stored event.
        controller->onMivoMakeEvent(CL::Vamp(2 * kQuarter, 4 * kQuarter, "", 2));
        if (savedBefore) {
            controller->OnChangeLogSaved();
        }
        const bool shareBefore = ShareEnabled();
        const std::vector<EventState> before = Changelog();
        const std::vector<int> heard = Played();
        // The vamp adds two note-ons to the plain song.
        QCOMPARE(heard.size(), SongOneWithout().size() + 2);
        // Cleared so only the failing change below is counted.
        errors->clear();

        if (change == "add") {
            // A region that ends before it starts.
            controller->onMivoMakeEvent(CL::Cut(4 * kQuarter, 2 * kQuarter, "", 0));
        } else if (change == "drag") {
            // Moves the vamp to end four quarters past the song's end.
            controller->onMivoMoveEvent(*Stored('@'), kQuarter, interface_test::kSmallSongEnd + 4 * kQuarter);
            controller->RefreshAfterEdit({}, false);
        } else if (change == "delete") {
            SelectEventRow(0);
            // Gone from the changelog behind the list's back.
            const auto stored = CL::CopyMivoEvent(*Stored('@'));
            player->GetChangeLogEditor()->DeleteEvent(stored);
            controller->DeleteRequested();
            // What the test itself deleted is not the controller's failure.
            player->GetChangeLogEditor()->AddEvent(*stored);
        } else {
            ValueEditSender sender;
            connect(&sender, &ValueEditSender::intEdit, controller.get(),
                &mivo::qt::EditController::onMivoEditEventIntValues);
            emit sender.intEdit(*Stored('@'), 20000);
            controller->RefreshAfterEdit({}, false);
        }

        QCOMPARE(errors->count(), 1);
        QCOMPARE(errors->at(0).at(1).value<std::string>(), std::string("Edit Failed"));
        const std::string message = errors->at(0).at(0).value<std::string>();
        // rfind with position 0 tests that the message starts with the expected text.
        QVERIFY2(message.rfind(text.toStdString(), 0) == 0 && message.size() > std::size_t(text.size()),
            message.c_str());
        QCOMPARE(Changelog(), before);
        // A failure leaves save as it was: enabled only if the vamp was never saved.
        QCOMPARE(SaveEnabled(), !savedBefore);
        QCOMPARE(editModel->needsSave, !savedBefore);
        QCOMPARE(ShareEnabled(), shareBefore);
        if (change != "delete") {
            QCOMPARE(Played(), heard);
        }
    }

    void directValueEditsLetFailuresReachTheTool()
    {
        controller->onMivoMakeEvent(CL::Vamp(2 * kQuarter, 4 * kQuarter, "", 2));
        controller->OnChangeLogSaved();
        const std::vector<EventState> before = Changelog();
        errors->clear();

        // Called directly, both a value of 20000 and an end before the start throw to the caller.
        QVERIFY_THROWS_EXCEPTION(std::exception, controller->onMivoEditEventIntValues(*Stored('@'), 20000));
        QVERIFY_THROWS_EXCEPTION(std::exception,
            controller->onMivoEditEventStartEndValues(*Stored('@'), 4 * kQuarter, 2 * kQuarter));
        // The tool reports them; nothing is reported twice.
        QCOMPARE(errors->count(), 0);
        QCOMPARE(Changelog(), before);
        QVERIFY(!editModel->needsSave);

        // A valid value is stored.
        controller->onMivoEditEventIntValues(*Stored('@'), 5);
        QCOMPARE(Stored('@')->int_value(), 5);
    }

    void aReadOnlyChangelogRefusesEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        // One row for each kind of change.
        for (const char* change : { "add", "drag", "start and end", "value", "delete", "undo", "redo" }) {
            QTest::newRow(change) << change;
        }
    }

    void aReadOnlyChangelogRefusesEveryChange()
    {
        QFETCH(QString, change);
        controller->onMivoMakeEvent(CL::Cut(2 * kQuarter, 4 * kQuarter, "", 0));
        // Redo needs an undone step, so the cut is undone before the changelog turns read-only.
        if (change == "redo") {
            controller->UndoRequested();
        }
        // Selected while editing is still allowed, so delete has a target.
        SelectEventRow(0);
        controller->OnChangeLogSaved();
        permissions.editAllowed = false;
        // The permission is cleared and the controller is then told through AdminPermissionSet.
        emit controller->AdminPermissionSet(false);
        const std::vector<EventState> before = Changelog();
        const std::vector<int> heard = Played();
        errors->clear();

        if (change == "add") {
            controller->onMivoMakeEvent(CL::Cut(5 * kQuarter, 6 * kQuarter, "", 0));
        } else if (change == "drag") {
            // Stored('B') reads back the cut made above.
            controller->onMivoMoveEvent(*Stored('B'), 8 * kQuarter, 12 * kQuarter, false, false);
            controller->RefreshAfterEdit({}, false);
        } else if (change == "start and end") {
            QVERIFY_THROWS_EXCEPTION(std::exception,
                controller->onMivoEditEventStartEndValues(*Stored('B'), 8 * kQuarter, 12 * kQuarter));
        } else if (change == "value") {
            QVERIFY_THROWS_EXCEPTION(std::exception, controller->onMivoEditEventIntValues(*Stored('B'), 1));
        } else if (change == "delete") {
            controller->DeleteRequested();
        } else if (change == "undo") {
            controller->UndoRequested();
        } else {
            controller->RedoRequested();
        }

        QCOMPARE(Changelog(), before);
        QCOMPARE(Played(), heard);
        QVERIFY(!editModel->needsSave);
        QVERIFY(!SaveEnabled());
        if (errors->count() == 1) {
            QCOMPARE(errors->at(0).at(0).value<std::string>(), std::string(kReadOnlyText));
            QCOMPARE(errors->at(0).at(1).value<std::string>(), std::string("Edit Failed"));
        } else {
            // The direct value edits throw to the tool, which reports.
            QVERIFY(change == "start and end" || change == "value");
            QCOMPARE(errors->count(), 0);
        }
    }

    void undoAndDeleteWithNothingToDoChangeNothing()
    {
        // No emission of UpdateUndoRedoState means the undo and redo state never changed.
        QSignalSpy states(controller.get(), &mivo::qt::EditController::UpdateUndoRedoState);
        controller->UndoRequested();
        controller->RedoRequested();
        controller->DeleteRequested();
        QCOMPARE(states.count(), 0);
        QCOMPARE(errors->count(), 0);
        QVERIFY(!editModel->needsSave);
        QVERIFY(Changelog().empty());
    }

    void undoWithNothingToUndoStillPausesPlayback()
    {
        // A clock moved only by hand keeps the song playing.
        Close();
        // With a clock moved only by hand, playback stays on until something stops it.
        Open(mivo_midi::ManualTimeSource::Mode::Manual);
        QVERIFY(controller);
        QSignalSpy states(controller.get(), &mivo::qt::EditController::UpdateUndoRedoState);
        player->Play();
        QVERIFY(player->GetIsPlaying());
        controller->UndoRequested();
        QVERIFY(!player->GetIsPlaying());
        QCOMPARE(states.count(), 0);
        QCOMPARE(errors->count(), 0);
    }

    void aMarkerEditRefreshesTheMarkerListOnly()
    {
        // In the changelog but not yet in the lists.
        player->GetChangeLogEditor()->AddEvent(CL::Vamp(2 * kQuarter, 4 * kQuarter, "", 2));
        // A copy kept to show that the marker edit leaves the bars and beats as they were.
        const auto barsBeats = editModel->barsBeats;
        controller->onMivoMakeEvent(CL::Marker(4 * kQuarter, "", "Verse"));
        QCOMPARE(controller->GetMarkerListModel()->rowCount(), 1);
        QCOMPARE(controller->GetEventListModel()->rowCount(), 0);
        QCOMPARE(editModel->barsBeats, barsBeats);
        // The timeline is rebuilt whatever the edit.
        QCOMPARE(timeline->GetMarkers().size(), std::size_t(1));
        QCOMPARE(Regions(), (std::vector<Span> { { 2 * kQuarter, 4 * kQuarter } }));

        // A click edit also rebuilds the bars and beats (and brings the vamp).
        controller->onMivoMakeEvent(CL::Click(8 * kQuarter, 16 * kQuarter, "", 8));
        // The click's refresh brings the vamp into the list as well: two rows.
        QCOMPARE(controller->GetEventListModel()->rowCount(), 2);
        QVERIFY(editModel->barsBeats != barsBeats);
        QCOMPARE(errors->count(), 0);
    }

    void everyListRefreshesWhenTheEditorHasNoHistory()
    {
        player->GetChangeLogEditor()->AddEvent(CL::Marker(4 * kQuarter, "", "Verse"));
        player->GetChangeLogEditor()->AddEvent(CL::Vamp(2 * kQuarter, 4 * kQuarter, "", 2));
        // Written out so the reopened player loads both events.
        player->SaveChangelog(1, 0);
        Close();
        Open(mivo_midi::ManualTimeSource::Mode::AutoAdvance);
        QVERIFY(controller);
        // A fresh editor: nothing edited yet.
        QVERIFY_THROWS_EXCEPTION(std::exception, player->GetChangeLogEditor()->GetEditedCodes());
        // Clears the event list's current row before the refresh.
        controller->GetEventList()->SetCurrentIndex(-1);
        controller->RefreshAfterEdit({}, true);
        QCOMPARE(controller->GetMarkerListModel()->rowCount(), 1);
        QCOMPARE(controller->GetEventListModel()->rowCount(), 1);
        QVERIFY(!editModel->needsSave);
        QCOMPARE(errors->count(), 0);
    }

    void aMarkerRowClickedWhilePlayingSeeksAndSaysSo()
    {
        // A clock moved only by hand keeps the song playing.
        Close();
        Open(mivo_midi::ManualTimeSource::Mode::Manual);
        QVERIFY(controller);
        controller->onMivoMakeEvent(CL::Marker(8 * kQuarter, "", "Bridge"));
        QCOMPARE(controller->GetMarkerListModel()->rowCount(), 1);
        std::vector<std::pair<int, bool>> choices;
        // The payload is a pair of the marker's tick and a flag, which is true here while playing.
        notify::callbackDispatcher.AddCallback(
            this, notify::names::editControllerMarkerListSelected, [&choices](void* payload) {
                const auto* choice = static_cast<const std::pair<int, bool>*>(payload);
                choices.emplace_back(choice->first, choice->second);
            });
        player->Play();
        QVERIFY(player->GetIsPlaying());

        QVERIFY(QMetaObject::invokeMethod(view->Panel(), "markerSelected", Q_ARG(int, 0)));
        // Removed before the checks because the callback holds the local choices vector by
        // reference.
        notify::callbackDispatcher.RemoveCallbacksForTarget(this);
        QCOMPARE(choices, (std::vector<std::pair<int, bool>> { { int(8 * kQuarter), true } }));
        QVERIFY(editModel->selectedEvent != nullptr);
        QCOMPARE(editModel->selectedEvent->abs_time(), 8 * kQuarter);
        player->Stop();

        // Rows out of range do nothing.
        QVERIFY(QMetaObject::invokeMethod(view->Panel(), "markerSelected", Q_ARG(int, 1)));
        QVERIFY(QMetaObject::invokeMethod(view->Panel(), "markerSelected", Q_ARG(int, -1)));
        QCOMPARE(errors->count(), 0);
    }

    void aLoadedSongBringsItsEditsAndVersion()
    {
        controller->onMivoMakeEvent(CL::Cut(2 * kQuarter, 4 * kQuarter, "", 0));
        SelectEventRow(0);
        // The song is loaded in the player first, then the timeline and the controller follow it.
        player->LoadSong("2");
        timeline->OnSongLoaded("2");
        controller->OnSongLoaded("2");
        QVERIFY(editModel->selectedEvent == nullptr);
        QCOMPARE(editModel->songNumber, std::string("2"));
        QCOMPARE(controller->GetEventListModel()->rowCount(), 0);
        // Song "2" is the list's second entry, index 1.
        QCOMPARE(view->Child("songListControl")->property("currentIndex").toInt(), 1);
        QCOMPARE(view->Panel()->property("logVersionText").toString(),
            QString::fromStdString("Log v" + player->GetLogVersion()));

        // Edits now go to song 2.
        controller->onMivoMakeEvent(CL::Marker(kQuarter, "", "Intro"));
        QCOMPARE(controller->GetMarkerListModel()->rowCount(), 1);
        QCOMPARE(player->GetChangeLogEditor()->GetSelectedSongNumber(), std::string("2"));
        QCOMPARE(errors->count(), 0);
    }

    void thePassedMarkerFollowsTheTick_data()
    {
        QTest::addColumn<int>("tick");
        QTest::addColumn<int>("passed");
        // Markers stand at 2 and 4 quarters; the passed index is that of the last marker at or
        // before the tick, or -1 before the first.
        QTest::newRow("before every marker") << 0 << -1;
        QTest::newRow("on the first") << int(2 * kQuarter) << 0;
        QTest::newRow("between") << int(4 * kQuarter - 1) << 0;
        QTest::newRow("on the second") << int(4 * kQuarter) << 1;
        QTest::newRow("after the last") << int(interface_test::kSmallSongEnd) << 1;
        QTest::newRow("negative") << -1 << -1;
    }

    void thePassedMarkerFollowsTheTick()
    {
        QFETCH(int, tick);
        QFETCH(int, passed);
        controller->onMivoMakeEvent(CL::Marker(4 * kQuarter, "", "Chorus"));
        // Made in reverse order, so the index follows tick order, not the order of creation.
        controller->onMivoMakeEvent(CL::Marker(2 * kQuarter, "", "Verse"));
        controller->SetPassedMarkerTick(tick);
        QCOMPARE(controller->GetMarkerList()->GetPassedIndex(), passed);
    }

    void withoutPermissionAChosenRowSelectsNothingButIsRelayed()
    {
        controller->onMivoMakeEvent(CL::Cut(2 * kQuarter, 4 * kQuarter, "", 0));
        permissions.editAllowed = false;
        QSignalSpy relayed(controller.get(), &mivo::qt::EditController::EventItemChangedSignal);
        // The row change is relayed whatever the permission, but selects the event only when
        // editing is allowed.
        controller->GetEventList()->CurrentItemChanged(0);
        QCOMPARE(relayed.count(), 1);
        QVERIFY(editModel->selectedEvent == nullptr);

        permissions.editAllowed = true;
        controller->GetEventList()->CurrentItemChanged(0);
        QCOMPARE(relayed.count(), 2);
        QVERIFY(editModel->selectedEvent != nullptr);
    }

    // A row chosen in the event list scrolls the timeline to its event, as the
    // main window relays it; with the edit permission the row's selection holds
    // the view for rebuilds, and the scroll still goes through.
    void aChosenRowScrollsTheTimeline_data()
    {
        QTest::addColumn<bool>("editAllowed");
        QTest::newRow("may edit") << true;
        QTest::newRow("may not edit") << false;
    }

    void aChosenRowScrollsTheTimeline()
    {
        QFETCH(bool, editAllowed);
        controller->onMivoMakeEvent(CL::Cut(6 * kQuarter, 8 * kQuarter, "", 0));
        // The addition's own hold is over.
        QTest::qWait(400);
        permissions.editAllowed = editAllowed;
        // Relays the row as the main window does, by scrolling the timeline to the event.
        connect(controller.get(), &mivo::qt::EditController::EventItemChangedSignal, this,
            [this](EventInfoItem item) { timeline->SelectEventItem(item); });
        QCOMPARE(timelineView->property("viewStart").toInt(), 0);
        QMetaObject::invokeMethod(view->Child("eventListControl"), "currentItemChanged", Q_ARG(int, 0));
        // The view scrolls to the cut's start in pixels: 6 * kQuarter / 25.
        QCOMPARE(timelineView->property("viewStart").toInt(), static_cast<int>(6 * kQuarter / 25));
        QCOMPARE(editModel->selectedEvent != nullptr, editAllowed);
    }

private:
    // The folder and small show are written once per test, so reopening within a test finds
    // whatever changelog was saved.
    void Open(mivo_midi::ManualTimeSource::Mode mode)
    {
        if (!temp) {
            temp = std::make_unique<interface_test::TempFolder>();
            showFolder = interface_test::WriteSmallShow(*temp);
        }
        // MakePlayer hands back a raw pointer, wrapped here so the show manager and controllers
        // can share it.
        player
            = std::shared_ptr<mivo::Bellwyn2Interface>(interface_test::MakePlayer(showFolder, nullptr, mode));
        player->LoadSong("1");
        showManager = std::make_shared<mivo::ShowManager>(player);
        editModel = std::make_shared<mivo::qt::EditModel>(showManager, false);
        // Reset to defaults with editing allowed; the timeline gets its address and the controller
        // the member itself.
        permissions = mivo::qt::Permissions {};
        permissions.editAllowed = true;
        view = std::make_unique<edits_test::EditPanelView>();
        window = std::make_unique<QQuickWindow>();
        window->resize(900, 240);
        QQmlComponent component(
            view->Engine(), QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLine.qml")));
        timelineView.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(timelineView, qPrintable(component.errorString()));
        timelineView->setParentItem(window->contentItem());
        timelineView->setSize(QSizeF(900, 220));
        timeline = std::make_unique<mivo::qt::TimelineController>(
            timelineView.get(), view->Engine(), player, showManager, editModel, false, &permissions, false);
        timeline->OnSongLoaded("1");
        controller = std::make_unique<mivo::qt::EditController>(
            view->Engine(), showManager, editModel, player, view->Panel(), *timeline, permissions, false);
        // The spy is made after the controller and is reset before it in Close.
        errors = std::make_unique<QSignalSpy>(controller.get(), &mivo::qt::EditController::error);
    }

    void Close()
    {
        // Callbacks that target this test go before anything they might reach is destroyed.
        notify::callbackDispatcher.RemoveCallbacksForTarget(this);
        errors.reset();
        controller.reset();
        timeline.reset();
        timelineView.reset();
        window.reset();
        view.reset();
        editModel.reset();
        if (showManager) {
            // The show manager is shut down before the player it was built on is released.
            showManager->Shutdown();
        }
        showManager.reset();
        player.reset();
    }

    QQuickItem* Bar() const { return view->Child("editBarControl"); }
    // The save and share buttons are read from the edit bar's own properties.
    bool SaveEnabled() const { return Bar()->property("saveControl").value<QQuickItem*>()->isEnabled(); }
    bool ShareEnabled() const { return Bar()->property("shareControl").value<QQuickItem*>()->isEnabled(); }

    // The first stored event of that kind in song "1".
    const cmn::MivoEvent* Stored(unsigned char code)
    {
        // Events are visited in the editor's order by event id, and the first with the code is
        // returned, or nullptr when none has it.
        for (const auto& [id, event] : player->GetChangeLogEditor()->GetEventsByEventId()) {
            if (event->code() == code) {
                return event;
            }
        }
        return nullptr;
    }

    // The regions the timeline shows, by their events' ticks.
    std::vector<Span> Regions() const
    {
        std::vector<Span> spans;
        for (const auto& region : timeline->GetRegions()) {
            spans.emplace_back(region->GetEvent()->start(), region->GetEvent()->end());
        }
        return spans;
    }

    std::vector<EventState> Changelog()
    {
        std::vector<EventState> state;
        for (const auto& [id, event] : player->GetChangeLogEditor()->GetEventsByEventId()) {
            // The event id forms the tuple's last field, so two states compare equal only when ids
            // also match.
            state.emplace_back(event->code(), event->start(), event->end(), event->int_value(), id);
        }
        return state;
    }

    // The event list's view reports a row as a click on it would.
    void SelectEventRow(int row) { controller->GetEventList()->CurrentItemChanged(row); }

    // The note-ons of song "1" played from its start to its end.
    std::vector<int> Played()
    {
        mivo_midi::RecorderSink* recorder = player->GetMidiOutput().GetRecorder();
        if (recorder == nullptr) {
            // Returns -1 with no recorder and -2 when the song's end never comes, so comparisons
            // fail rather than crash.
            return { -1 };
        }
        // Stops, rewinds to the current start tick and waits for output to drain, so no earlier
        // note lands in the recording about to be cleared.
        player->Stop();
        player->Seek(player->GetCurrentStartTickIndex());
        player->GetMidiOutput().WaitUntilIdle();
        recorder->Clear();
        // Made before Play so the end of song cannot be missed.
        interface_test::EndOfSong end;
        player->Play();
        if (!end.Wait()) {
            return { -2 };
        }
        // Waits again so the last notes sent are recorded before reading.
        player->GetMidiOutput().WaitUntilIdle();
        std::vector<int> pitches;
        for (const mivo_midi::RecordedEvent& event : recorder->GetEvents()) {
            // Only note-ons count, and data1 carries the pitch.
            if (event.IsNoteOn()) {
                pitches.push_back(event.data1);
            }
        }
        return pitches;
    }

    std::unique_ptr<interface_test::TempFolder> temp;
    std::string showFolder;
    std::shared_ptr<mivo::Bellwyn2Interface> player;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::shared_ptr<mivo::qt::EditModel> editModel;
    mivo::qt::Permissions permissions;
    std::unique_ptr<edits_test::EditPanelView> view;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> timelineView;
    std::unique_ptr<mivo::qt::TimelineController> timeline;
    std::unique_ptr<mivo::qt::EditController> controller;
    std::unique_ptr<QSignalSpy> errors;
};

QTEST_MAIN(EditControllerTest)
#include "tst_edit_controller.moc"
