/*
 * Holds the user's tempo scale and transposition as atomics that any thread may change and read.
 * Tempo steps snap to multiples of kTempoStep within the clamped range, and a transposition change
 * raises a flag that the reader takes once.
 */
#include <mivo_midi/UserControls.h>

#include <algorithm>
#include <cmath>

namespace mivo_midi {

double UserControls::Clamp(double scale)
{
    // NaN or infinity resets the scale to 1.0 rather than being clamped.
    if (!std::isfinite(scale)) {
        return 1.0;
    }
    return std::clamp(scale, kMinTempoScale, kMaxTempoScale);
}

double UserControls::IncreaseTempo()
{
    double current = tempoScale_.load();
    // Snaps to the step grid: with a step of 0.05, a scale of 1.03 gives round(21.6) * 0.05 =
    // 1.10. The loop recomputes from whatever value another thread stored in the meantime.
    double next = Clamp(std::round((current + kTempoStep) / kTempoStep) * kTempoStep);
    while (!tempoScale_.compare_exchange_weak(current, next)) {
        next = Clamp(std::round((current + kTempoStep) / kTempoStep) * kTempoStep);
    }
    return next;
}

double UserControls::DecreaseTempo()
{
    double current = tempoScale_.load();
    double next = Clamp(std::round((current - kTempoStep) / kTempoStep) * kTempoStep);
    while (!tempoScale_.compare_exchange_weak(current, next)) {
        next = Clamp(std::round((current - kTempoStep) / kTempoStep) * kTempoStep);
    }
    return next;
}

void UserControls::SetTempoScale(double scale)
{
    tempoScale_.store(Clamp(scale));
}

double UserControls::GetTempoScale() const
{
    return tempoScale_.load();
}

void UserControls::SetTransposition(int semitones)
{
    const int value = std::clamp(semitones, -kMaxTransposition, kMaxTransposition);
    // Setting the same value again leaves the flag as it is.
    if (transposition_.exchange(value) != value) {
        transpositionChanged_.store(true);
    }
}

int UserControls::GetTransposition() const
{
    return transposition_.load();
}

bool UserControls::GetTranspositionChanged()
{
    // Tells whether a change happened since the last call, and clears the flag.
    return transpositionChanged_.exchange(false);
}

void UserControls::Reset()
{
    tempoScale_.store(1.0);
    transposition_.store(0);
    transpositionChanged_.store(false);
}

} // namespace mivo_midi
