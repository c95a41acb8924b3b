#pragma once

namespace mivo_audio {

// Which level a player's volume call sets or reads. The program sets the
// output level from its settings as volume type 1, so Master keeps that number.
enum class VolumeType : int {
    Master = 1, // the whole output
    Click = 2, // the click (metronome) only
};

} // namespace mivo_audio
