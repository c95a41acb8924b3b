/*
 * Controller of the edit panel. It keeps references to the permissions and the timeline, which its
 * creator must keep alive, and shares ownership of the show manager, the player and the edit
 * model. Its list controllers may be absent, so each model getter returns null for a missing list.
 * Edit permission is read from Permissions::editAllowed, and an edit failure leaves as an error
 * signal titled "Edit Failed" to whatever is connected to it.
 */
#include "EditController.h"

#include "EditModel.h"
#include "EventListController.h"
#include "MarkerListController.h"
#include "Permissions.h"
#include "ShowManager.h"
#include "SongListController.h"
#include "TimelineEditController.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>

#include <mivo_player_core/Interface.h>

namespace mivo::qt {

// permissions and timeline are stored as references, so both must outlive this controller. The
// shared pointers are taken by value and moved into the members.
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
}

EditController::~EditController() = default;

void EditController::RefreshAfterEdit(std::vector<int> /*codes*/, bool /*reloadOnly*/) { }
void EditController::ReloadChangeLogAndMarkModified() { }
void EditController::MarkChangeLogModified() { }
void EditController::OnChangeLogSaved() { }
void EditController::OnChangeLogUploaded() { }
void EditController::ClearEventListSelection() { }
void EditController::ClearMarkerListSelection() { }
void EditController::OnSongLoaded(std::string /*songNumber*/) { }
void EditController::SetPassedMarkerTick(int /*tick*/) { }
void EditController::UpdateLogVersionText() { }

// A list controller that was never set gives a null model, so callers must check before use.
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

void EditController::onMivoMakeEvent(const cmn::MivoEvent& /*event*/) { }
void EditController::onMivoMoveEvent(
    const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue, bool adjustLeft, bool adjustRight)
{
    (void)event;
    (void)startValue;
    (void)endValue;
    (void)adjustLeft;
    (void)adjustRight;
}
void EditController::onMivoMoveEvent(
    const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue, bool adjustLeft)
{
    // The shorter overloads fill the missing adjust flags with false and call the five-argument
    // form, so all three end in the same handling.
    onMivoMoveEvent(event, startValue, endValue, adjustLeft, false);
}
void EditController::onMivoMoveEvent(const cmn::MivoEvent& event, UInt32 startValue, UInt32 endValue)
{
    onMivoMoveEvent(event, startValue, endValue, false, false);
}
void EditController::onMivoEditEventStartEndValues(const cmn::MivoEvent&, UInt32, UInt32) { }
void EditController::onMivoEditEventStringValues(const cmn::MivoEvent&, std::string) { }
void EditController::onMivoEditEventIntValues(const cmn::MivoEvent&, int) { }
void EditController::onMivoEditEventFloatValues(const cmn::MivoEvent&, float) { }
void EditController::EditEventSFXPropertyValues(const cmn::MivoEvent&, CL::SfxProperties) { }
void EditController::EditEventOscPropertyValues(const cmn::MivoEvent&, CL::OscProperties) { }
void EditController::DeleteRequested() { }
void EditController::UndoRequested() { }
void EditController::RedoRequested() { }
void EditController::TriggerAttaccaUpdate() { }
void EditController::OnMarkerSelected_(int) { }
void EditController::OnUpdatedSelectedMivoEvent_() { }
void EditController::onMivoEditSelectedEvent() { }
void EditController::onMivoEditSelectedExternally(const cmn::MivoEvent&) { }
void EditController::onMivoMarkerSelectedExternally(const cmn::MivoEvent&) { }
void EditController::OnWidgetSelected_(const cmn::MivoEvent*) { }
void EditController::OnPanelRowSelected_(int) { }
void EditController::OnMarkerRowSelected_(int) { }
void EditController::OnSelectionChanged_() { }
void EditController::ClearSelection() { }
void EditController::UndoOrRedo(bool) { }
bool EditController::CheckEditAllowed()
{
    // Read on every call, so a change to the shared Permissions object applies to the next edit
    // without telling this controller.
    return permissions.editAllowed;
}
void EditController::ReportEditFailure(const std::string& message)
{
    // The message goes out unchanged with the fixed title "Edit Failed". Nothing is logged here.
    emit error(message, "Edit Failed");
}

} // namespace mivo::qt
