#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cmn {
class MivoEvent;
}

namespace mivo {
class ShowManager;
}

namespace mivo::qt {

class BarsBeatsEventSequence;

// The edit state of the loaded show, shared by the edit panel, its lists, the edit
// bar and the timeline: the song whose log is edited, the selected event, the
// save and share flags, and the song's panel events, markers and grid. Its members
// are open: the controllers that share it read and write them directly and
// notify the event bus after writing a flag or the selection.
//
// GUI thread only.
class EditModel {
public:
    EditModel(std::shared_ptr<mivo::ShowManager> showManager, bool enableOsc);
    ~EditModel();

    EditModel(const EditModel&) = delete;
    EditModel& operator=(const EditModel&) = delete;

    // Selects a panel event or a marker; anything else clears the selection.
    void SetSelectedEvent(const cmn::MivoEvent* event);
    // Equal by value to one of panelEvents, and not an OSC cue while OSC is off.
    bool IsPanelEvent(const cmn::MivoEvent* event) const;
    // Deletes the selection from the changelog (pauses playback) and clears it.
    void DeleteSelectedEvent();

    void RefreshBarsBeats();
    std::vector<std::unique_ptr<cmn::MivoEvent>>& RefreshPanelEvents();
    // Reads `markers` again: the song's markers in tick order (markers of one
    // tick in the player's order). A row of the marker list is an index into it.
    const std::vector<cmn::MivoEvent*>& RefreshMarkers();
    // Whether RefreshMarkers would read the same markers again: nothing of the
    // changelog changed and the same song is loaded since it last read them.
    bool MarkersUpToDate();
    std::string GetBarString(int tick);
    // The bar and beat of a marker at `tick` ("12:3").
    std::string GetMarkerLocation(int tick);
    unsigned GetSongAudioEndTick();
    // A changelog reload or an edit frees the markers `markers` points to. When one
    // of them is no longer among the song's markers, `markers` is emptied (until the
    // marker list refreshes) and a selection among them is cleared. Runs before
    // the selection or the markers are used here; callers that index `markers`
    // run it first too.
    void ForgetStaleMarkers();

    std::shared_ptr<mivo::ShowManager> showManager;
    const cmn::MivoEvent* selectedEvent = nullptr;
    bool needsSave = false;
    bool needsUpload = false;
    std::string songNumber;
    std::vector<std::unique_ptr<cmn::MivoEvent>> panelEvents;
    std::vector<cmn::MivoEvent*> markers;
    // The active changelog's generation when `markers` was last known current.
    std::uint64_t markersGeneration = 0;
    // What RefreshMarkers last read under: the generation and the loaded song.
    std::uint64_t markersReadGeneration = 0;
    std::string markersReadSong;
    bool markersRead = false;
    std::shared_ptr<BarsBeatsEventSequence> barsBeats;
    bool enableOsc = false;
};

} // namespace mivo::qt
