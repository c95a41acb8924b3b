#pragma once

#include <cstdint>

namespace mivo_midi::detail {

// A request from another thread to the output thread.
struct OutputCommand {
    enum Type : std::uint8_t {
        AllNotesOff,
        TrackNotesOff,
        TrackVolume,
        TrackPan,
        TrackProgram,
        SongProgram, // the track follows the song's program again, heard at once
        Reset,
        Reverb,
        MasterGain, // the ramp changed: apply it now
        MutesChanged, // release what newly muted tracks have sounding
    };
    Type type = AllNotesOff;
    std::uint16_t trackId = 0;
    std::uint8_t value = 0;
};

} // namespace mivo_midi::detail
