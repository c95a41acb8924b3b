#pragma once

#include <mivo_core/mivo_midi/MidiEvent.h>

#include <mivo_core/TL/Key.h>
#include <mivo_core/TL/Meter.h>
#include <mivo_core/TL/Tempo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mivo_midi {

// The content of a Standard MIDI File as far as a show needs it.
struct StandardMidiFile {
    struct Track {
        std::string name; // first track-name event; empty when none
        std::vector<MidiEvent> events; // channel events, absolute ticks, file order
        std::uint32_t endTick = 0; // tick of its end-of-track event
    };

    int format = 1; // 0 or 1
    std::uint16_t ticksPerQuarter = 480; // metrical division only
    std::vector<Track> tracks;
    // Meta events of all tracks, in the order met.
    std::vector<TL::Tempo> tempos;
    std::vector<TL::Meter> meters;
    std::vector<TL::Key> keys;

    std::uint32_t EndTick() const; // the latest end-of-track
};

} // namespace mivo_midi
