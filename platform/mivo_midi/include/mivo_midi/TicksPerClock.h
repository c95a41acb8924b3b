#pragma once

#include <algorithm>

namespace mivo_midi {

// The ticks of one MIDI clock (a 24th of a quarter note) for a song of
// `ticksPerQuarter`: at least 1, so that a song of fewer than 24 ticks per
// quarter still advances.
constexpr unsigned int TicksPerMidiClock(unsigned int ticksPerQuarter)
{
    return std::max(1u, ticksPerQuarter / 24u);
}

} // namespace mivo_midi
