#pragma once

#include "SongPlan.h"

#include <mivo_core/mivo_midi/SongData.h>
#include <mivo_core/mivo_midi/StandardMidiFile.h>

#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/Timeline.h>

#include <cstdint>
#include <vector>

namespace mivo::demo {

// Track order of every demo song; the track's index is its id in the show.
enum DemoTrack : int { kPiano, kBass, kDrums, kSoprano, kBaritone, kClick, kTrackCount };

struct ComposedSong {
    SongPlan plan;
    mivo_midi::SongInfo info; // pages are filled in later
    mivo_midi::StandardMidiFile midi;
    TL::Timeline timeline;
    std::vector<TL::BarsBeats> grid; // every beat of the song
    std::uint32_t endTick = 0;
};

// Writes the music of a demo song from its plan: piano chords, a bass line,
// drums, two vocal lines and a click, all from the plan's chord degrees.
class SongComposer {
public:
    static ComposedSong Compose(const SongPlan& plan, std::uint16_t ticksPerQuarter);
};

} // namespace mivo::demo
