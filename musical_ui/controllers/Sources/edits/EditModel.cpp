/*
 * Holds the edit panel's state: the song being edited, its bars/beats, owned copies of the panel
 * events, markers that point into the player's changelog, and the selection. The selection is set
 * only to an event matched among the panel events by value or among the markers by address, and
 * each real change is announced on the bus. Markers are checked against a changelog generation
 * counter: ForgetStaleMarkers compares the list with the player's markers by address and drops it
 * when any has gone, also clearing a selection that was a vanished marker. RefreshMarkers rereads
 * and sorts the list.
 */
#include "EditModel.h"

#include "BarsBeatsEventSequence.h"
#include "ShowManager.h"

#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/codes/MivoEventCodes.h>
#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_player_core/Interface.h>

#include <algorithm>

namespace mivo::qt {

namespace {

bool IsOscCue(const cmn::MivoEvent* event)
{
    return event->code() == codes::Osc;
}

} // namespace

EditModel::EditModel(std::shared_ptr<mivo::ShowManager> manager, bool enableOsc)
    : showManager(std::move(manager))
    , enableOsc(enableOsc)
{
    // songNumber must be set first, because selecting the log and RefreshBarsBeats both use it.
    songNumber = showManager->GetCurrentSongNumber();
    showManager->SelectSongLogForEditing(songNumber);
    RefreshBarsBeats();
    // A nonzero minor version means a version that is not yet shared. Example: minor 2 gives true,
    // minor 0 gives false, and either value is broadcast.
    needsUpload = showManager->GetEditorForEditing()->GetVersion().GetMinor() != 0;
    bool flag = needsUpload;
    notify::callbackDispatcher.Notify(notify::names::editModelChangeLogNeedsUpload, &flag);
}

EditModel::~EditModel() = default;

void EditModel::SetSelectedEvent(const cmn::MivoEvent* event)
{
    ForgetStaleMarkers();
    // Reselecting the same event sends no notice.
    if (event == selectedEvent) {
        return;
    }
    // Three outcomes: a known event becomes the selection, an unknown one clears an existing
    // selection, and an unknown one with nothing selected returns without a notice.
    if (IsPanelEvent(event) || std::find(markers.begin(), markers.end(), event) != markers.end()) {
        selectedEvent = event;
    } else if (selectedEvent != nullptr) {
        selectedEvent = nullptr;
    } else {
        return;
    }
    notify::callbackDispatcher.Notify(notify::names::editModelUpdatedSelectedMivoEvent, nullptr);
}

bool EditModel::IsPanelEvent(const cmn::MivoEvent* event) const
{
    // With OSC disabled, OSC cues never match a panel event, so they cannot be selected from the
    // panel.
    if (event == nullptr || (IsOscCue(event) && !enableOsc)) {
        return false;
    }
    return std::any_of(panelEvents.begin(), panelEvents.end(),
        [event](const std::unique_ptr<cmn::MivoEvent>& panelEvent) { return *panelEvent == *event; });
}

void EditModel::DeleteSelectedEvent()
{
    ForgetStaleMarkers();
    if (selectedEvent == nullptr || (IsOscCue(selectedEvent) && !enableOsc)) {
        return;
    }
    // A copy: the selection may point into the changelog the editor changes.
    const std::shared_ptr<cmn::MivoEvent> copy = CL::CopyMivoEvent(*selectedEvent);
    // The selection is cleared and announced only after DeleteEvent returns, so a throw leaves the
    // selection as it was.
    showManager->GetEditorForEditing()->DeleteEvent(copy);
    selectedEvent = nullptr;
    notify::callbackDispatcher.Notify(notify::names::editModelUpdatedSelectedMivoEvent, nullptr);
}

void EditModel::RefreshBarsBeats()
{
    const std::shared_ptr<Interface> player = showManager->GetPlayer();
    // Rebuilt from the player's bars/beats for songNumber; the previous sequence is released once
    // no one else holds it.
    barsBeats = std::make_shared<BarsBeatsEventSequence>(player->GetBarsBeats(songNumber));
}

std::vector<std::unique_ptr<cmn::MivoEvent>>& EditModel::RefreshPanelEvents()
{
    panelEvents = showManager->GetChangeLogPanelEvents();
    // The vector is returned by reference, so the caller reads the model's own events.
    return panelEvents;
}

const std::vector<cmn::MivoEvent*>& EditModel::RefreshMarkers()
{
    // Taken before the read: a change made meanwhile makes the next refresh read.
    const std::uint64_t generation = mivo_ext::ActiveChangeLogGeneration();
    const std::string song = showManager->GetPlayer()->GetCurrentSongNumber();
    markers = showManager->GetMarkers();
    // The marker list shows its rows in tick order and reports rows as indexes
    // into `markers`: both must be in that order, whatever order the player keeps.
    std::stable_sort(markers.begin(), markers.end(),
        [](const cmn::MivoEvent* a, const cmn::MivoEvent* b) { return a->abs_time() < b->abs_time(); });
    // Both generations start at the value taken before the read, and MarkersUpToDate compares
    // against it together with the song.
    markersGeneration = generation;
    markersReadGeneration = generation;
    markersReadSong = song;
    markersRead = true;
    return markers;
}

bool EditModel::MarkersUpToDate()
{
    // Up to date only after a read, with no changelog change since, and on the song the player is
    // currently on.
    return markersRead && markersReadGeneration == mivo_ext::ActiveChangeLogGeneration()
        && markersReadSong == showManager->GetPlayer()->GetCurrentSongNumber();
}

void EditModel::ForgetStaleMarkers()
{
    // Nothing of any changelog changed since the markers were read or last
    // checked: they are all still there. The playhead asks at every update.
    const std::uint64_t generation = mivo_ext::ActiveChangeLogGeneration();
    // An empty list has nothing to check, and an unchanged generation means no changelog changed
    // since the last read or check.
    if (markers.empty() || generation == markersGeneration) {
        return;
    }
    // Pointers are only compared here, never followed: a stale one may point to
    // freed memory.
    std::vector<cmn::MivoEvent*> current = showManager->GetPlayer()->GetMarkers("");
    // Sorted by address, so each lookup is a binary search.
    std::sort(current.begin(), current.end());
    const auto isCurrent = [&current](const cmn::MivoEvent* event) {
        return std::binary_search(current.begin(), current.end(), event);
    };
    if (std::all_of(markers.begin(), markers.end(), isCurrent)) {
        // If every marker survived, only the generation is recorded and the list is kept, so the
        // next check returns early.
        markersGeneration = generation;
        return;
    }
    // Membership is computed before the list is cleared.
    const bool selectionWasMarker = std::find(markers.begin(), markers.end(), selectedEvent) != markers.end();
    markers.clear();
    markersRead = false;
    // A selected marker that still exists stays selected, even though the list is cleared and must
    // be reread.
    if (selectionWasMarker && !isCurrent(selectedEvent)) {
        selectedEvent = nullptr;
        notify::callbackDispatcher.Notify(notify::names::editModelUpdatedSelectedMivoEvent, nullptr);
    }
}

std::string EditModel::GetBarString(int tick)
{
    // The tick is passed as unsigned, so a negative tick wraps.
    return showManager->GetBarString(static_cast<UInt32>(tick));
}

std::string EditModel::GetMarkerLocation(int tick)
{
    return showManager->GetMarkerLocation(static_cast<UInt32>(tick));
}

unsigned EditModel::GetSongAudioEndTick()
{
    return showManager->GetPlayer()->GetSongAudioEndTick(songNumber);
}

} // namespace mivo::qt
