#pragma once

#include <mivo_midi/TimeSource.h>

#include <cstdint>

namespace mivo_midi {

// Everything the MIDI clock has been told, as one value the output thread copies.
// Generations count the calls that must each be acted on once (an arming, a
// user's tempo change, a jump, a caesura); beats are counted.
struct ClockState {
    bool armed = false;
    std::uint64_t armGeneration = 0;

    // Continuous mode: the clock runs at the tempo from `runSince` on. Otherwise
    // it is in conductor mode and moves one click per conducted beat.
    bool continuous = false;
    TimeSource::TimePoint runSince {};

    std::uint64_t beatCount = 0;
    std::uint64_t beatCountAtArming = 0; // beats before the arming do not count
    TimeSource::TimePoint lastBeatTime {};

    unsigned int ticksPerClock = 20;
    int clocksPerClick = 24;
    // Seconds per MIDI clock at the position the show control has reached.
    double clockTime = 0.5 / 24;

    // The user changed the tempo scale: the running clock takes this period at once.
    std::uint64_t userClockTimeGeneration = 0;
    double userClockTime = 0.5 / 24;

    // A jump or seek told the clock a new position (and its tempo).
    std::uint64_t jumpGeneration = 0;
    double jumpClockTime = 0.5 / 24;
    unsigned int tickIndex = 0;
    int clockNumber = 0;
    unsigned int preJumpTick = 0;

    // A caesura: in conductor mode the clock holds at this tick until the next
    // beat, then goes on with the given period and clocks per click.
    bool caesuraSet = false;
    std::uint64_t caesuraGeneration = 0;
    unsigned int caesuraTick = 0;
    double caesuraClockTime = 0.5 / 24;
    int caesuraClocksPerClick = 24;
};

} // namespace mivo_midi
