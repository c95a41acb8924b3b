/*
 * Ties HowToPlay's tick position to a MidiClock, so each tick update also moves the clock, and
 * reads caesura resume values for a given tick.
 */
#include <mivo_midi/HowToPlayWithMidiClock.h>

namespace mivo_midi {

HowToPlayWithMidiClock::HowToPlayWithMidiClock(UserControls& userControls, MidiClock& clock)
    : HowToPlay(userControls)
    , clock_(clock)
{
}

void HowToPlayWithMidiClock::UpdateToTickIndex(unsigned int tick)
{
    HowToPlay::UpdateToTickIndex(tick);
    // Runs after the base update, so the clock gets the time of the new tick.
    clock_.SetPositionClockTime(GetClockTime());
}

void HowToPlayWithMidiClock::GetCaesuraResumeParams(
    unsigned int tick, double* clockTime, int* clocksPerClick) const
{
    // Either output may be null; only those given are filled.
    if (clockTime) {
        *clockTime = GetClockTimeAtTickIndex(tick);
    }
    if (clocksPerClick) {
        *clocksPerClick = GetClocksPerClickAtTickIndex(tick);
    }
}

} // namespace mivo_midi
