#pragma once

#include <cstdint>

namespace TL {

// A time signature from its tick on. A bar holds `numerator` beats of one
// 1/`denominator` note each.
struct Meter {
    std::uint32_t tick = 0;
    int numerator = 4;
    int denominator = 4; // 1, 2, 4, 8, ... (the note value, not its power of two)
    int clocksPerClick = 24; // MIDI clocks per metronome click, as the file says
    int thirtySecondsPerQuarter = 8;

    // Length of one beat and of one bar for the given ticks per quarter note.
    std::uint32_t BeatTicks(std::uint16_t ticksPerQuarter) const;
    std::uint32_t BarTicks(std::uint16_t ticksPerQuarter) const;

    friend bool operator==(const Meter&, const Meter&) = default;
};

} // namespace TL
