#pragma once

#include <mivo_midi/TimeSource.h>

#include <cstdint>

namespace mivo_midi::detail {

// What the program hears of one pulse once it has sounded: the GUI tick, the
// tempo, click, downbeat and time code reports, or a conductor's caesura reached.
struct PulseReport {
    enum Kind : std::uint8_t { Pulse, Caesura };
    Kind kind = Pulse;
    TimeSource::TimePoint at {};
    unsigned int tick = 0;
    double clockTime = 0.0; // the period the buffer was filled with
    double spacing = 0.0; // the period it plays with
    bool conductor = false;
    int clockNumber = 0;
    int clocksPerClick = 24;
    double timeCodeSeconds = 0.0;
    double nextTimeCodeSeconds = 0.0;
    std::uint64_t armGeneration = 0; // Caesura: the clock's arming it belongs to
    std::uint64_t seq = 0; // Pulse: the number it was handed over with
};

} // namespace mivo_midi::detail
