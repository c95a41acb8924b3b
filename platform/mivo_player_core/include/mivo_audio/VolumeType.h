#pragma once

namespace mivo_audio {

// Which level a player's volume call sets or reads.
enum class VolumeType : int {
    Master = 0, // the whole output
    Click = 1,  // the click (metronome) only
};

} // namespace mivo_audio
