#pragma once

#include <cstdint>

namespace TL {

// A tempo from its tick on, as the MIDI file gives it: microseconds per quarter note.
struct Tempo {
    static constexpr std::uint32_t kDefaultMicrosecondsPerQuarter = 500000; // 120 bpm

    std::uint32_t tick = 0;
    std::uint32_t microsecondsPerQuarter = kDefaultMicrosecondsPerQuarter;

    // Beats per minute for a beat of `clocksPerBeat` MIDI clocks (24 clocks make a
    // quarter note, so bpm(24) is quarter notes per minute and bpm(36) dotted
    // quarters). 0 when either value is 0.
    double bpm(int clocksPerBeat = 24) const;

    friend bool operator==(const Tempo&, const Tempo&) = default;
};

} // namespace TL
