/*
 * Turns a tempo's microseconds per quarter into beats per minute, where a beat is a given number
 * of MIDI clocks.
 */
#include <mivo_core/TL/Tempo.h>

namespace TL {

double Tempo::bpm(int clocksPerBeat) const
{
    if (microsecondsPerQuarter == 0 || clocksPerBeat <= 0) {
        return 0.0;
    }
    // There are 24 clocks to a quarter. At 500000 µs per quarter and 36 clocks, a beat lasts
    // 750000 µs, which is 80 bpm.
    const double microsecondsPerBeat = static_cast<double>(microsecondsPerQuarter) * clocksPerBeat / 24.0;
    return 60'000'000.0 / microsecondsPerBeat;
}

} // namespace TL
