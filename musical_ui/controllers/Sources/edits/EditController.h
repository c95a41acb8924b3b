#pragma once

#include "EventInfoItem.h"
#include "MarkerInfoItem.h"
#include "QmlController.h"
// Declares cmn::MivoEvent* as a meta-type, which EditButtonSignal carries.
#include "TimelineEditController.h"

#include <kit/Types.h>
#include <mivo_core/CL/OscProperties.h>
#include <mivo_core/CL/SfxProperties.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Interface;
class QQmlApplicationEngine;
class QQuickItem;

namespace CL {
class Editor;
}

namespace mivo {
class ShowManager;
}

namespace mivo::qt {

class EditModel;
class EventListController;
class EventListModel;
class MarkerListController;
class MarkerListModel;
class SongListController;
class SongListModel;
class TimelineController;
struct Permissions;

// The spine of the edit road. Every change a user makes to the loaded show's
// changelog passes through here: the edit tools hand over events to add and
// values to change, the main window hands over timeline drags, the edit bar and
// the menu ask to delete, undo and redo. After each change the player re-applies
// the changelog and the lists, the timeline and the edit bar are rebuilt.
//
// It drives the main window's edit panel (not owned) and owns the panel's song,
// marker and event list controllers and the edit bar controller.
//
// Failures of a change the user asked for are reported through `error` with the
// title "Edit Failed"; nothing thrown by the changelog editor reaches Qt's event
// loop from a slot that a signal reaches. The value edits, which the edit tools
// call directly, let the editor's exceptions reach their caller (the tool reports
// them). Every change is refused while the edit permission is withdrawn.
//
// GUI thread only, including the event-bus handlers.
class EditController : public QmlController {
    Q_OBJECT
    Q_PROPERTY(bool enableOsc READ GetEnableOsc CONSTANT)
public:
    EditController(QQmlApplicationEngine* engine, std::shared_ptr<mivo::ShowManager> showManager,
        std::shared_ptr<EditModel> editModel, std::shared_ptr<Interface> player, QQuickItem* editPanel,
        TimelineController& timeline, Permissions& permissions, bool enableOsc);
    ~EditController() override;

    // The one refresh after every change of the changelog. With no codes the
    // editor's last edited codes are used (every kind when it has none). The
    // player reloads the changelog; unless reloadOnly it is also marked modified.
    void RefreshAfterEdit(std::vector<int> codes, bool reloadOnly);
    void ReloadChangeLogAndMarkModified();
    void MarkChangeLogModified();
    void OnChangeLogSaved();
    void OnChangeLogUploaded();
    // The web service took the edits, which are not saved on this computer:
    // Share has nothing to send, Save still keeps them.
    void OnChangeLogShared();
    // The web service lacks the version in use, which reads as shared (a
    // major version): Share offers it.
    void OnChangeLogNotShared();
    void ClearEventListSelection();
    void ClearMarkerListSelection();
    // After the timeline's own handling of the player's song-loaded notice.
    void OnSongLoaded(std::string songNumber);
    // The player passed a marker at that tick.
    void SetPassedMarkerTick(int tick);
    void UpdateLogVersionText();

    // Null when the panel lacks the list.
    MarkerListModel* GetMarkerListModel() const;
    SongListModel* GetSongListModel() const;
    EventListModel* GetEventListModel() const;

    TimelineEditController* GetEditBar() const { return editBar; }
    SongListController* GetSongList() const { return songList; }
    MarkerListController* GetMarkerList() const { return markerList; }
    EventListController* GetEventList() const { return eventList; }
    std::shared_ptr<EditModel> GetEditModel() const { return editModel; }

    bool GetEnableOsc() const { return enableOsc; }

signals:
    void AttaccaStateChanged(std::string songNum, UInt8 status);
    void EditButtonSignal(cmn::MivoEvent* mivoEvent);
    void EventItemChangedSignal(EventInfoItem item);
    void MarkerItemChangedSignal(MarkerInfoItem item);
    void UpdateUndoRedoState(bool canUndo, bool canRedo, bool canSave, bool canShare);
    void AdminPermissionSet(bool admin);

public slots:
    // Adds the event to the song selected for editing. A failure is reported and
    // the player's changelog reloaded without marking it modified.
    void onMivoMakeEvent(const cmn::MivoEvent& event);
    // Moves or resizes; the caller refreshes. A failure is reported here.
    void onMivoMoveEvent(
        const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue, bool adjustLeft, bool adjustRight);
    void onMivoMoveEvent(const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue, bool adjustLeft);
    void onMivoMoveEvent(const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue);
    void onMivoEditEventStartEndValues(const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue);

    // Value edits: the changelog editor's exceptions reach the caller, which
    // reports them; the caller refreshes after a success.
    void onMivoEditEventStringValues(const cmn::MivoEvent& event, std::string value);
    void onMivoEditEventIntValues(const cmn::MivoEvent& event, int value);
    void onMivoEditEventFloatValues(const cmn::MivoEvent& event, float value);
    void EditEventSFXPropertyValues(const cmn::MivoEvent& event, CL::SfxProperties properties);
    void EditEventOscPropertyValues(const cmn::MivoEvent& event, CL::OscProperties properties);

    void DeleteRequested();
    void UndoRequested();
    void RedoRequested();
    void TriggerAttaccaUpdate();

    // A click on a marker row: seeks there and selects the marker.
    void OnMarkerSelected_(int index);
    void OnUpdatedSelectedMivoEvent_();
    void onMivoEditSelectedEvent();
    // Shows the row of an event / marker chosen on the timeline as current,
    // without reporting it back.
    void onMivoEditSelectedExternally(const cmn::MivoEvent& event);
    void onMivoMarkerSelectedExternally(const cmn::MivoEvent& event);

private:
    void OnWidgetSelected_(const cmn::MivoEvent* event);
    void OnPanelRowSelected_(int row);
    void OnMarkerRowSelected_(int row);
    void OnSelectionChanged_();
    void ClearSelection();
    void Refresh(std::vector<int> codes, bool reloadOnly);
    void UndoOrRedo(bool undo);
    // Pauses playback, then hands out the changelog editor; throws when no
    // changelog is loaded.
    CL::Editor* PauseAndGetEditor();
    template <typename Change> void ValueEdit(const char* failureText, Change&& change);
    // False (and the refusal reported) when the changelog may not be changed.
    bool CheckEditAllowed();
    void ReportEditFailure(const std::string& message);
    // Until control returns to the event loop, the refresh that follows a failed
    // change does not mark the changelog modified.
    void NoteChangeFailed();

    std::recursive_mutex lock;
    Permissions& permissions;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::shared_ptr<Interface> player;
    std::shared_ptr<EditModel> editModel;
    SongListController* songList = nullptr;
    MarkerListController* markerList = nullptr;
    EventListController* eventList = nullptr;
    TimelineEditController* editBar = nullptr;
    TimelineController& timeline;
    bool enableOsc = false;
    bool changeFailed = false;
};

} // namespace mivo::qt
