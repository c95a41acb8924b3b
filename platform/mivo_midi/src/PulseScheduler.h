#pragma once

#include <mivo_midi/ClockState.h>
#include <mivo_midi/TimeSource.h>

#include <cstdint>
#include <optional>

namespace mivo_midi::detail {

// Turns the clock's state into the times at which the output plays its pulses
// (one pulse = one MIDI clock = one buffer). Owned by the output thread.
//
// Times are absolute: pulse p plays at anchorTime + (p - anchorPulse) * spacing,
// and the anchor is reset (never accumulated) at every change of period, so
// rounding never drifts. In continuous mode the period is the buffer's clock
// time; in conductor mode each beat lets one more click of pulses play, spaced so
// that they fill the time between the last two beats.
class PulseScheduler {
public:
    struct Effects {
        bool firstBeat = false; // the conductor's first beat after arming or a hold
        double actualBpm = 0.0; // from the beats, when a second beat came in
        bool userClockTime = false; // the user changed the period: take it at once
    };

    void Reset(const ClockState& state, TimeSource::TimePoint now);
    Effects Apply(const ClockState& state);

    // When the next pulse may play; empty while the clock holds (not armed, not
    // running, or waiting for a conducted beat).
    std::optional<TimeSource::TimePoint> NextPulseTime() const;
    // The period of the pulse about to play, given the period its buffer was
    // filled with; re-anchors when it changes.
    double BeginPulse(double bufferClockTime);
    void EndPulse() { ++pulse_; }
    // Conductor mode: hold here until the next beat (a caesura).
    void Hold(double resumeClockTime, int resumeClocksPerClick);
    // Nothing could be played at the pulse time: the next pulse no earlier than `time`.
    void Delay(TimeSource::TimePoint time);

    bool IsConductor() const { return conductor_; }
    double Spacing() const { return spacing_; }
    std::uint64_t PulseIndex() const { return pulse_; }

private:
    TimeSource::TimePoint PulseTime(std::uint64_t pulse) const;
    void Reanchor(double spacing);

    bool armed_ = false;
    bool running_ = false;
    bool conductor_ = true;
    TimeSource::TimePoint resetTime_ {};
    std::uint64_t pulse_ = 0;
    std::uint64_t anchorPulse_ = 0;
    TimeSource::TimePoint anchorTime_ {};
    double spacing_ = 0.5 / 24;
    std::uint64_t released_ = 0;
    std::uint64_t beatsSeen_ = 0;
    bool haveBeat_ = false;
    TimeSource::TimePoint lastBeat_ {};
    int clocksPerClick_ = 24;
    std::uint64_t userGenerationSeen_ = 0;
};

} // namespace mivo_midi::detail
