#pragma once

#include <mutex>

namespace mivo_midi {
class MidiOutput;
} // namespace mivo_midi

namespace mivo_midi::detail {

// The tie between a clock and the output built over it. Both hold it, so its
// mutex outlives whichever of the two goes first: that one unhooks the other
// under it. One link per clock; nothing is shared between players.
struct ClockLink {
    std::mutex mutex;
    MidiOutput* output = nullptr; // null while no output is built over the clock
};

} // namespace mivo_midi::detail
