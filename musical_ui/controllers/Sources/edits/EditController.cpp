/*
 * Routes each change the user makes to a song's changelog through the changelog editor, then
 * rebuilds the views that show it. The constructor builds the song, marker and event list
 * controllers and the edit bar from properties of the edit panel, subscribes to event-bus notices
 * and forwards their Qt signals. Each change path checks the edit permission and fetches the
 * editor. Structural changes (add, delete, undo, redo) first clear the timeline items and then
 * call RefreshAfterEdit, which reloads the player's changelog and refreshes only the lists whose
 * event codes were touched. The changeFailed flag turns the refresh that follows a failed change
 * into a reload that leaves the save and upload flags alone, and the recursive lock guards
 * selection changes and list refreshes.
 */
#include "EditController.h"

#include "EditModel.h"
#include "EventListController.h"
#include "MarkerListController.h"
#include "Permissions.h"
#include "ShowManager.h"
#include "SongListController.h"
#include "TimelineController.h"
#include "TimelineEditController.h"
#include "WindowNumbers.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/EditorError.h>
#include <mivo_core/CL/EditorHistoryNoActionError.h>
#include <mivo_core/CL/HistoryItem.h>
#include <mivo_core/codes/MivoEventCodes.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_player_core/Interface.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <stdexcept>
#include <utility>

namespace mivo::qt {

namespace {

// The title passed with every message this controller emits through error, including attacca read
// failures.
constexpr const char* kEditFailedTitle = "Edit Failed";
constexpr const char* kReadOnlyText = "This changelog is read-only: it cannot be changed.";
// Event codes that Refresh looks for among the edited codes: a marker code triggers the
// marker-list refresh, and a click code triggers the bars/beats refresh.
constexpr unsigned char kMarkerCode = 'E';
constexpr unsigned char kClickCode = 'L';

// Reads a QQuickItem* property of the panel. A null panel or an unset property yields null, so
// each child controller is still built, but without its item.
QQuickItem* PanelChild(QQuickItem* panel, const char* property)
{
    return panel != nullptr ? panel->property(property).value<QQuickItem*>() : nullptr;
}

} // namespace

EditController::EditController(QQmlApplicationEngine* engine, std::shared_ptr<mivo::ShowManager> showManager,
    std::shared_ptr<EditModel> editModel, std::shared_ptr<Interface> player, QQuickItem* editPanel,
    TimelineController& timeline, Permissions& permissions, bool enableOsc)
    : QmlController(editPanel, engine)
    , permissions(permissions)
    , showManager(std::move(showManager))
    , player(std::move(player))
    , editModel(std::move(editModel))
    , timeline(timeline)
    , enableOsc(enableOsc)
{
    // The list controllers keep this raw pointer, so the destructor deletes them before it resets
    // editModel.
    EditModel* model = this->editModel.get();
    markerList = new MarkerListController(PanelChild(editPanel, "markerListControl"), model);
    eventList = new EventListController(PanelChild(editPanel, "eventListControl"), model);
    songList = new SongListController(PanelChild(editPanel, "songListControl"), this->player.get());
    editBar = new TimelineEditController(
        model, PanelChild(editPanel, "editBarControl"), engine, this->permissions.editAllowed);

    // Every callback is registered under this, so the destructor can drop them all with one
    // RemoveCallbacksForTarget. The widget notice carries a MivoEvent pointer.
    notify::callbackDispatcher.AddCallback(this, notify::names::mivoEventWidgetSelected,
        [this](void* payload) { OnWidgetSelected_(static_cast<const cmn::MivoEvent*>(payload)); });
    notify::callbackDispatcher.AddCallback(
        this, notify::names::editModelUpdatedSelectedMivoEvent, [this](void*) { OnSelectionChanged_(); });
    notify::callbackDispatcher.AddCallback(
        this, notify::names::EVT_CHANGE_LOG_PANEL_SELECTED, [this](void* payload) {
            // Row notices carry an int pointer. A null payload maps to -1, which the row handlers
            // treat as out of range and ignore.
            OnPanelRowSelected_(payload != nullptr ? *static_cast<int*>(payload) : -1);
        });
    notify::callbackDispatcher.AddCallback(
        this, notify::names::EVT_MARKER_PANEL_SELECTED, [this](void* payload) {
            OnMarkerRowSelected_(payload != nullptr ? *static_cast<int*>(payload) : -1);
        });

    // The edit bar's delete, undo and redo requests reach the same slots that other callers use.
    connect(editBar, &TimelineEditController::DeleteRequested, this, &EditController::DeleteRequested);
    connect(editBar, &TimelineEditController::UndoRequested, this, &EditController::UndoRequested);
    connect(editBar, &TimelineEditController::RedoRequested, this, &EditController::RedoRequested);
    // A signal-to-signal connection: the edit bar's state is re-emitted unchanged by this
    // controller.
    connect(
        editBar, &TimelineEditController::UndoRedoStateUpdated, this, &EditController::UpdateUndoRedoState);
    connect(
        this, &EditController::AdminPermissionSet, editBar, &TimelineEditController::OnAdminPermissionSet);

    // These are string-based connections because the panel is a QML item whose signals exist only
    // at run time. A misspelled signal fails with a run-time warning instead of a compile error.
    if (editPanel != nullptr) {
        connect(editPanel, SIGNAL(markerSelected(int)), this, SLOT(OnMarkerSelected_(int)));
        // Both panel edit requests go to one slot, which emits whatever the model has selected,
        // whether a marker or an event.
        connect(editPanel, SIGNAL(editSelectedMarkerItem()), this, SLOT(onMivoEditSelectedEvent()));
        connect(editPanel, SIGNAL(editSelectedEventItem()), this, SLOT(onMivoEditSelectedEvent()));
    }
    connect(songList, &SongListController::AttaccaStateChanged, this, &EditController::AttaccaStateChanged);
    connect(editBar, &TimelineEditController::EditButtonSignal, this, &EditController::EditButtonSignal);
    connect(eventList, &EventListController::CurrentItemChangedSignal, this,
        &EditController::EventItemChangedSignal);
    connect(
        eventList, &EventListController::EditSelectedItem, this, &EditController::onMivoEditSelectedEvent);
    connect(markerList, &MarkerListController::CurrentItemChangedSignal, this,
        &EditController::MarkerItemChangedSignal);
}

EditController::~EditController()
{
    // Bus callbacks are removed first, so no notice reaches a handler while the children are being
    // deleted.
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
    // The children are deleted before the shared pointers are reset, because they hold raw
    // pointers to the model and the player.
    delete editBar;
    editBar = nullptr;
    delete eventList;
    eventList = nullptr;
    delete markerList;
    markerList = nullptr;
    delete songList;
    songList = nullptr;
    editModel.reset();
    player.reset();
    showManager.reset();
}

// ---------------------------------------------------------------------------
// Refresh and the changelog's flags

void EditController::RefreshAfterEdit(std::vector<int> codes, bool reloadOnly)
{
    // A change that failed leaves the changelog as it was: the refresh its caller
    // asks for then must not mark it modified.
    if (changeFailed) {
        reloadOnly = true;
        changeFailed = false;
    }
    try {
        // Refresh may throw from the player or the lists. Callers are slots, so the error is
        // reported here instead.
        Refresh(std::move(codes), reloadOnly);
    } catch (const std::exception& e) {
        ReportEditFailure(std::string("The edit could not be shown: ") + e.what());
    }
}

void EditController::Refresh(std::vector<int> codes, bool reloadOnly)
{
    // The selection may point into the changelog that the reload replaces, so it is dropped before
    // the reload.
    ClearSelection();
    if (codes.empty()) {
        try {
            // An editor with no history action throws. In that case every known event code is
            // used, so every list refreshes.
            codes = PauseAndGetEditor()->GetEditedCodes();
        } catch (const CL::EditorHistoryNoActionError&) {
            for (const auto& [code, name] : codes::editNameByMivoEventCode) {
                codes.push_back(code);
            }
        }
    }
    // Reload only: the player rereads the changelog, but needsSave and needsUpload stay as they
    // were.
    if (reloadOnly) {
        showManager->GetPlayer()->LoadNewChangeLog();
    } else {
        ReloadChangeLogAndMarkModified();
    }

    // Example: codes {'E'} give markersTouched only, so the marker list and the timeline refresh.
    // Codes {'L','E'} set all three flags, because 'L' also counts as an "other" code, so
    // bars/beats, the event list and the marker list all refresh.
    const bool markersTouched = std::find(codes.begin(), codes.end(), kMarkerCode) != codes.end();
    const bool othersTouched
        = std::any_of(codes.begin(), codes.end(), [](int code) { return code != kMarkerCode; });
    const bool clicksTouched = std::find(codes.begin(), codes.end(), kClickCode) != codes.end();
    {
        // The mutex is recursive, so a handler that takes it again on the same thread while it is
        // held does not deadlock.
        const std::lock_guard guard(lock);
        if (clicksTouched) {
            editModel->RefreshBarsBeats();
        }
        if (othersTouched) {
            eventList->Refresh();
        }
        if (markersTouched) {
            markerList->Refresh();
        }
        // The timeline is rebuilt after every refresh, whatever codes were touched.
        timeline.RebuildTimeline();
    }
    // The edit bar's buttons are updated after the lock is released, once the lists reflect the
    // reload.
    editBar->UpdateButtons();
}

void EditController::ReloadChangeLogAndMarkModified()
{
    // Unlike the reload-only path, this one also sets both flags on the model and broadcasts each,
    // with the address of a local true as payload.
    showManager->GetPlayer()->LoadNewChangeLog();
    editModel->needsSave = true;
    bool needsSave = true;
    notify::callbackDispatcher.Notify(notify::names::editModelChangeLogNeedsSave, &needsSave);
    editModel->needsUpload = true;
    bool needsUpload = true;
    notify::callbackDispatcher.Notify(notify::names::editModelChangeLogNeedsUpload, &needsUpload);
}

void EditController::MarkChangeLogModified()
{
    // The edit bar holds the save and upload state; these handlers forward to it.
    editBar->SetNeedsSaveAndUpload();
}

void EditController::OnChangeLogSaved()
{
    // A save clears only the save flag, while an upload clears both flags; each also refreshes the
    // version text.
    editBar->ClearNeedsSave();
    UpdateLogVersionText();
}

void EditController::OnChangeLogUploaded()
{
    editBar->ClearNeedsSaveAndUpload();
    UpdateLogVersionText();
}

void EditController::OnChangeLogShared()
{
    // Shared clears only the upload flag; NotShared sets it again.
    editBar->ClearNeedsUpload();
}

void EditController::OnChangeLogNotShared()
{
    editBar->SetNeedsUpload();
}

void EditController::UpdateLogVersionText()
{
    // Does nothing without a QML object. Otherwise it builds "Log v" plus the player's version and
    // passes the text through window_numbers::Digits.
    if (QObject* panel = GetQmlObject()) {
        panel->setProperty("logVersionText",
            window_numbers::Digits(QString::fromStdString("Log v" + player->GetLogVersion())));
    }
}

// ---------------------------------------------------------------------------
// Lists and selection

void EditController::ClearEventListSelection()
{
    // -1 sets no current row.
    eventList->SetCurrentIndex(-1);
}

void EditController::ClearMarkerListSelection()
{
    markerList->SetCurrentIndex(-1);
}

void EditController::OnSongLoaded(std::string songNumber)
{
    // The whole sequence runs under the lock. The selection is cleared before the song changes,
    // and the editor switches to the new song's log before bars/beats and the lists are read. On a
    // throw the remaining steps are skipped and the error is reported.
    const std::lock_guard guard(lock);
    try {
        ClearSelection();
        editModel->songNumber = songNumber;
        showManager->SelectSongLogForEditing(songNumber);
        editModel->RefreshBarsBeats();
        markerList->Refresh();
        eventList->Refresh();
        songList->SelectSong(songNumber);
        editBar->UpdateButtons();
        UpdateLogVersionText();
    } catch (const std::exception& e) {
        ReportEditFailure(std::string("The edits of this song could not be shown: ") + e.what());
    }
}

void EditController::SetPassedMarkerTick(int tick)
{
    // markerList is null only before the constructor body and after the destructor has run.
    if (markerList == nullptr) {
        return;
    }
    // Drops the list if any pointer has gone stale, so the search below never dereferences a freed
    // event.
    editModel->ForgetStaleMarkers();
    // Markers are in tick order; compared wide, so no tick wraps.
    const auto& markers = editModel->markers;
    // upper_bound finds the first marker strictly after the tick, so the index before it is the
    // last marker at or before the tick. Example: markers at 0, 480 and 960 with tick 480 give
    // index 2 and a passed index of 1. A tick before the first marker, or an empty list, gives -1.
    const auto after = std::upper_bound(markers.begin(), markers.end(), static_cast<long long>(tick),
        [](long long value, const cmn::MivoEvent* marker) {
            return value < static_cast<long long>(marker->abs_time());
        });
    markerList->SetPassedIndex(static_cast<int>(after - markers.begin()) - 1);
}

MarkerListModel* EditController::GetMarkerListModel() const
{
    return markerList != nullptr ? markerList->GetModel() : nullptr;
}

SongListModel* EditController::GetSongListModel() const
{
    return songList != nullptr ? songList->GetModel() : nullptr;
}

EventListModel* EditController::GetEventListModel() const
{
    return eventList != nullptr ? eventList->GetModel() : nullptr;
}

void EditController::TriggerAttaccaUpdate()
{
    try {
        songList->RefreshAttaccaStates();
    } catch (const std::exception& e) {
        // Emitted directly; this path leaves changeFailed alone.
        emit error(std::string("The attacca states could not be read: ") + e.what(), kEditFailedTitle);
    }
}

void EditController::OnMarkerSelected_(int index)
{
    try {
        // Stale markers are dropped first, which may empty the list; the bounds check then ignores
        // the row.
        editModel->ForgetStaleMarkers();
        if (index < 0 || static_cast<std::size_t>(index) >= editModel->markers.size()) {
            return;
        }
        const cmn::MivoEvent* marker = editModel->markers[static_cast<std::size_t>(index)];
        const unsigned int tick = marker->abs_time();
        // The player is fetched once, so Seek and GetIsPlaying query the same instance.
        const std::shared_ptr<Interface> current = showManager->GetPlayer();
        current->Seek(tick);
        {
            const std::lock_guard guard(lock);
            editModel->SetSelectedEvent(marker);
        }
        // The timeline reads {tick, isPlaying}.
        std::pair<int, bool> choice { static_cast<int>(std::min<unsigned int>(tick, INT_MAX)),
            current->GetIsPlaying() };
        notify::callbackDispatcher.Notify(notify::names::editControllerMarkerListSelected, &choice);
    } catch (const std::exception& e) {
        emit error(std::string("The marker could not be chosen: ") + e.what(), kEditFailedTitle);
    }
}

void EditController::OnUpdatedSelectedMivoEvent_()
{
    editModel->ForgetStaleMarkers();
    const cmn::MivoEvent* selected = editModel->selectedEvent;
    // Only a marker selection moves the marker list's current row, and a selected marker no longer
    // in the list gives -1. The edit buttons follow every selection change.
    if (selected != nullptr && selected->code() == kMarkerCode) {
        const auto& markers = editModel->markers;
        const auto found = std::find(markers.begin(), markers.end(), selected);
        markerList->SetCurrentIndex(found != markers.end() ? static_cast<int>(found - markers.begin()) : -1);
    }
    editBar->UpdateEditButtons();
}

void EditController::onMivoEditSelectedEvent()
{
    // The receivers only read the event; the signal's type is the one they take.
    emit EditButtonSignal(const_cast<cmn::MivoEvent*>(editModel->selectedEvent));
}

void EditController::onMivoEditSelectedExternally(const cmn::MivoEvent& event)
{
    // Forwards to the list controllers, which mark the row.
    eventList->SelectEvent(event);
}

void EditController::onMivoMarkerSelectedExternally(const cmn::MivoEvent& event)
{
    markerList->SelectMarker(event);
}

void EditController::OnWidgetSelected_(const cmn::MivoEvent* event)
{
    {
        // SetSelectedEvent ignores events outside the panel events and markers, and clears any
        // current selection instead. The show-editor notice is still sent, after the lock is
        // released.
        const std::lock_guard guard(lock);
        editModel->SetSelectedEvent(event);
    }
    notify::callbackDispatcher.Notify(notify::names::editControllerShowEditor, nullptr);
}

void EditController::OnPanelRowSelected_(int row)
{
    // While editing is refused, row clicks are silently ignored.
    if (!permissions.editAllowed) {
        return;
    }
    const std::lock_guard guard(lock);
    if (row >= 0 && static_cast<std::size_t>(row) < editModel->panelEvents.size()) {
        // Panel events are owned by the model, so the selection points into the model's own
        // vector.
        editModel->SetSelectedEvent(editModel->panelEvents[static_cast<std::size_t>(row)].get());
    }
}

void EditController::OnMarkerRowSelected_(int row)
{
    if (!permissions.editAllowed) {
        return;
    }
    const std::lock_guard guard(lock);
    // Forgetting stale markers may empty the list, and any row then fails the bounds check.
    editModel->ForgetStaleMarkers();
    if (row >= 0 && static_cast<std::size_t>(row) < editModel->markers.size()) {
        editModel->SetSelectedEvent(editModel->markers[static_cast<std::size_t>(row)]);
    }
}

void EditController::OnSelectionChanged_()
{
    // The timeline is resynced before the marker row and the edit buttons follow the new
    // selection.
    timeline.ResyncViewStart(250);
    OnUpdatedSelectedMivoEvent_();
}

void EditController::ClearSelection()
{
    // SetSelectedEvent notifies only when a selection was set.
    editModel->SetSelectedEvent(nullptr);
}

// ---------------------------------------------------------------------------
// Changes of the changelog

CL::Editor* EditController::PauseAndGetEditor()
{
    CL::Editor* editor = showManager->GetEditorForEditing();
    if (editor == nullptr) {
        // Every change path catches std::exception, so this message reaches the user through
        // error.
        throw std::runtime_error("No changelog is loaded.");
    }
    return editor;
}

bool EditController::CheckEditAllowed()
{
    if (permissions.editAllowed) {
        return true;
    }
    // The refusal is reported here, so callers only need to return.
    ReportEditFailure(kReadOnlyText);
    return false;
}

void EditController::ReportEditFailure(const std::string& message)
{
    emit error(message, kEditFailedTitle);
}

void EditController::NoteChangeFailed()
{
    // The zero-delay timer clears the flag on the next event-loop turn. The caller's refresh, made
    // in the same turn, sees the flag and reloads only, while a later unrelated refresh marks the
    // changelog modified as usual. RefreshAfterEdit also clears the flag when it consumes it.
    changeFailed = true;
    QTimer::singleShot(0, this, [this] { changeFailed = false; });
}

void EditController::onMivoMakeEvent(const cmn::MivoEvent& event)
{
    // A flag left over from an earlier failure must not turn this change's refresh into a reload
    // only.
    changeFailed = false;
    if (!CheckEditAllowed()) {
        return;
    }
    try {
        timeline.ResyncViewStart(250);
        // The items point into the song's log, which the addition replaces.
        timeline.ClearItems();
        try {
            PauseAndGetEditor()->AddEvent(event);
        } catch (const std::exception& e) {
            ReportEditFailure(std::string("The edit could not be made on this song. ") + e.what());
            // Reloading restores the timeline items cleared above without marking the changelog
            // modified.
            RefreshAfterEdit({}, true);
            return;
        }
        RefreshAfterEdit({}, false);
        // The selected range has become the edit.
        timeline.ClearSelection();
    } catch (const std::exception& e) {
        // Catches throws from the timeline calls outside the inner try; the refreshes report their
        // own errors.
        ReportEditFailure(e.what());
    }
}

void EditController::onMivoMoveEvent(
    const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue, bool adjustLeft, bool adjustRight)
{
    // Unlike adding, moving does not refresh here. A failure notes changeFailed so that the
    // caller's refresh reloads only.
    changeFailed = false;
    if (!CheckEditAllowed()) {
        // A refusal also notes a failure, because the caller still refreshes.
        NoteChangeFailed();
        return;
    }
    try {
        PauseAndGetEditor()->EditEventStartEndValues(event, startValue, endValue, adjustLeft, adjustRight);
    } catch (const CL::EditorError& e) {
        NoteChangeFailed();
        ReportEditFailure(std::string("The edit could not be completed because: ") + e.what());
    } catch (const std::exception& e) {
        NoteChangeFailed();
        ReportEditFailure(e.what());
    }
}

void EditController::onMivoMoveEvent(
    const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue, bool adjustLeft)
{
    // The shorter overloads pass false for the missing adjust flags.
    onMivoMoveEvent(event, startValue, endValue, adjustLeft, false);
}

void EditController::onMivoMoveEvent(const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue)
{
    onMivoMoveEvent(event, startValue, endValue, false, false);
}

template <typename Change> void EditController::ValueEdit(const char* failureText, Change&& change)
{
    changeFailed = false;
    // Called directly by the edit tools, which report what is thrown. Reached
    // through a signal instead, a throw would cross Qt's event loop: report here.
    const bool direct = sender() == nullptr;
    try {
        if (!permissions.editAllowed) {
            // Thrown instead of reported, so a refusal takes the same path as an editor error:
            // rethrown to a direct caller, or reported when the call came through a signal.
            throw CL::EditorError(kReadOnlyText);
        }
        change(*PauseAndGetEditor());
    } catch (const std::exception& e) {
        if (direct) {
            // On a direct call changeFailed is not noted; the caller handles the failure.
            throw;
        }
        NoteChangeFailed();
        ReportEditFailure(failureText + std::string(e.what()));
    }
}

void EditController::onMivoEditEventStartEndValues(
    const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue)
{
    // The lambdas capture by reference, which works because ValueEdit calls them before it
    // returns.
    ValueEdit("A change to the start or end time could not be completed: ", [&](CL::Editor& editor) {
        editor.EditEventStartEndValues(event, startValue, endValue, false, false);
    });
}

void EditController::onMivoEditEventStringValues(const cmn::MivoEvent& event, std::string value)
{
    ValueEdit("The edit could not be completed: ",
        [&](CL::Editor& editor) { editor.EditEventStringValue(event, value); });
}

void EditController::onMivoEditEventIntValues(const cmn::MivoEvent& event, int value)
{
    ValueEdit("The edit could not be completed: ",
        [&](CL::Editor& editor) { editor.EditEventIntValue(event, value); });
}

void EditController::onMivoEditEventFloatValues(const cmn::MivoEvent& event, float value)
{
    // The editor takes a double, so the float is widened.
    ValueEdit("The edit could not be completed: ",
        [&](CL::Editor& editor) { editor.EditEventFloatValue(event, static_cast<double>(value)); });
}

void EditController::EditEventSFXPropertyValues(const cmn::MivoEvent& event, CL::SfxProperties properties)
{
    ValueEdit("The edit could not be completed: ",
        [&](CL::Editor& editor) { editor.EditEventSFXPropertyValues(event, properties); });
}

void EditController::EditEventOscPropertyValues(const cmn::MivoEvent& event, CL::OscProperties properties)
{
    ValueEdit("The edit could not be completed: ",
        [&](CL::Editor& editor) { editor.EditEventOscPropertyValues(event, properties); });
}

void EditController::DeleteRequested()
{
    changeFailed = false;
    try {
        timeline.ResyncViewStart(250);
        // With nothing selected, only the resync happens and no read-only message is shown,
        // because permission is checked after the selection.
        if (editModel->selectedEvent == nullptr) {
            return;
        }
        if (!CheckEditAllowed()) {
            return;
        }
        // The timeline items may point into the log the deletion changes, so they are dropped
        // first.
        timeline.ClearItems();
        try {
            editModel->DeleteSelectedEvent();
        } catch (const std::exception& e) {
            // Nothing was deleted; the items cleared above come back.
            ReportEditFailure(std::string("The edit could not be deleted: ") + e.what());
            RefreshAfterEdit({}, true);
            return;
        }
        // After a successful delete, the model has already cleared the selection and announced it.
        RefreshAfterEdit({}, false);
    } catch (const std::exception& e) {
        ReportEditFailure(e.what());
    }
}

void EditController::UndoRequested()
{
    UndoOrRedo(true);
}

void EditController::RedoRequested()
{
    UndoOrRedo(false);
}

void EditController::UndoOrRedo(bool undo)
{
    changeFailed = false;
    try {
        timeline.ResyncViewStart(100);
        // A refusal is reported directly here, in place of the check that CheckEditAllowed would
        // make.
        if (!permissions.editAllowed) {
            ReportEditFailure(kReadOnlyText);
            return;
        }
        // When nothing is left to undo or redo, the request is a silent no-op and the timeline
        // items stay.
        const bool can = undo ? PauseAndGetEditor()->CanUndo() : PauseAndGetEditor()->CanRedo();
        if (!can) {
            return;
        }
        // An undone addition (or a redone deletion) ends an event the items
        // point to.
        timeline.ClearItems();
        std::vector<int> codes;
        std::string changedSong;
        try {
            const std::vector<CL::HistoryItem> items
                = undo ? PauseAndGetEditor()->Undo() : PauseAndGetEditor()->Redo();
            // Empty items give empty codes, and Refresh then falls back to the editor's edited
            // codes. The first item's song number decides which song is shown.
            codes = CL::GetAffectedCodes(items);
            if (!items.empty()) {
                changedSong = items.front().songNumber;
            }
        } catch (const std::exception& e) {
            ReportEditFailure(
                std::string(undo ? "The edit could not be undone: " : "The edit could not be redone: ")
                + e.what());
            // Nothing was undone; the items cleared above come back.
            RefreshAfterEdit({}, true);
            return;
        }
        // The selection is cleared before the refresh reloads the changelog it may point into.
        ClearSelection();
        RefreshAfterEdit(std::move(codes), false);
        // The history spans every song: an action on another song than the one
        // shown brings that song up, so that no change happens out of sight.
        if (!changedSong.empty() && changedSong != showManager->GetCurrentSongNumber()) {
            showManager->GetPlayer()->LoadSong(changedSong);
        }
    } catch (const std::exception& e) {
        ReportEditFailure(e.what());
    }
}

} // namespace mivo::qt
