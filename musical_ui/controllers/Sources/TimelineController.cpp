/*
 * Holds what the timeline works with: the player, the show manager, the edit model, a copy of the
 * permissions and the OSC switch, all taken by the constructor. The shared pointers are moved in,
 * so the controller keeps a share of each for its lifetime. Permissions are a value copy, changed
 * later only through SetPermissions.
 */
#include "TimelineController.h"

#include "BarsBeatsViewController.h"
#include "EditModel.h"
#include "ShowManager.h"
#include "TimeLineCaesuraController.h"
#include "TimeLineGlyphController.h"
#include "TimeLineMarkerController.h"
#include "TimeRegionController.h"

#include <mivo_player_core/Interface.h>

namespace mivo::qt {

// A null `permissions` gives a Permissions with both fields false, so the stored copy is always
// valid.
TimelineController::TimelineController(QObject* view, QQmlEngine* engine, std::shared_ptr<Interface> player,
    std::shared_ptr<mivo::ShowManager> showManager, std::shared_ptr<mivo::qt::EditModel> editModel,
    bool /*showAudioRegions*/, const Permissions* permissions, bool enableOsc)
    : QmlController(view, engine)
    , player(std::move(player))
    , permissions(permissions ? *permissions : Permissions { false, false })
    , enableOsc(enableOsc)
    , showManager(std::move(showManager))
    , editModel(std::move(editModel))
{
}

TimelineController::~TimelineController() = default;

void TimelineController::OnSongLoaded(std::string) { }
void TimelineController::SetPlayheadTick(int) { }
void TimelineController::SelectEventItem(EventInfoItem) { }
void TimelineController::SelectMarkerItem(MarkerInfoItem) { }
void TimelineController::ClearItems() { }
void TimelineController::RebuildTimeline() { }
void TimelineController::ResyncViewStart(int) { }
// Replaces the whole stored copy; the caller's object is not kept, so later changes to it are not
// seen here.
void TimelineController::SetPermissions(const Permissions& value)
{
    permissions = value;
}
void TimelineController::ViewScaleChanged_(double, bool) { }
void TimelineController::TimelineClicked_(int) { }
void TimelineController::onEditRegionSelected(const cmn::MivoEvent*) { }
void TimelineController::onEditRegionDoubleClicked() { }
void TimelineController::onEditRegionDragged(const cmn::MivoEvent*, int, int, bool, bool) { }
void TimelineController::BuildTimeline(bool) { }
void TimelineController::UpdateMarkerLabels() { }
void TimelineController::SetBaseWidth(unsigned) { }
void TimelineController::ConnectViewStart() { }
// Always null here, whatever name is asked for.
QObject* TimelineController::ReadViewObject(const char*) const
{
    return nullptr;
}

} // namespace mivo::qt
