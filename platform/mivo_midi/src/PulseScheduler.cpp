/*
 * Turns each ClockState snapshot into the times at which the output thread plays its pulses. Reset
 * starts a new arming and Apply folds in each later state, including any new conducted beats. For
 * each pulse the caller asks NextPulseTime, then calls BeginPulse and then EndPulse. Every time
 * comes from an anchor pulse, an anchor time and a spacing, so a change of period rewrites the
 * anchor and periods never add up. In conductor mode released_ is the pulse index past which
 * nothing may play until another beat arrives.
 */
#include "PulseScheduler.h"

#include <algorithm>

namespace mivo_midi::detail {

void PulseScheduler::Reset(const ClockState& state, TimeSource::TimePoint now)
{
    armed_ = state.armed;
    running_ = false;
    conductor_ = !state.continuous;
    resetTime_ = now;
    pulse_ = 0;
    anchorPulse_ = 0;
    anchorTime_ = now;
    // A state with no period keeps the spacing from before, or the default on the first arming.
    spacing_ = state.clockTime > 0.0 ? state.clockTime : spacing_;
    released_ = 0;
    // Beats counted before this arming are marked as seen, so Apply does not replay them as
    // conducted beats.
    beatsSeen_ = state.beatCountAtArming;
    haveBeat_ = false;
    clocksPerClick_ = state.clocksPerClick > 0 ? state.clocksPerClick : 24;
    userGenerationSeen_ = state.userClockTimeGeneration;
    // Applied at once so a continuous state starts running here; its Effects are dropped.
    Apply(state);
}

PulseScheduler::Effects PulseScheduler::Apply(const ClockState& state)
{
    Effects effects;
    armed_ = state.armed;
    if (state.clocksPerClick > 0) {
        clocksPerClick_ = state.clocksPerClick;
    }
    if (state.continuous) {
        // Entering continuous mode anchors the current pulse at runSince, but never earlier than
        // the reset.
        if (conductor_ || !running_) {
            conductor_ = false;
            running_ = true;
            anchorPulse_ = pulse_;
            anchorTime_ = std::max(state.runSince, resetTime_);
        }
    } else {
        conductor_ = true;
    }
    if (state.userClockTimeGeneration != userGenerationSeen_) {
        userGenerationSeen_ = state.userClockTimeGeneration;
        // A new user period is consumed even in conductor mode, where it is ignored because beats
        // set the spacing.
        if (!conductor_ && state.userClockTime > 0.0) {
            Reanchor(state.userClockTime);
            effects.userClockTime = true;
        }
    }
    while (beatsSeen_ < state.beatCount) {
        ++beatsSeen_;
        // Beats in continuous mode are still counted, so a later switch to conductor mode does not
        // treat them as new.
        if (!conductor_) {
            continue;
        }
        const auto beat = state.lastBeatTime;
        // Pulses released by the last beat that have not played yet.
        const std::uint64_t remaining = released_ > pulse_ ? released_ - pulse_ : 0;
        // A first beat only anchors: one beat gives no interval.
        if (!haveBeat_) {
            effects.firstBeat = true;
            haveBeat_ = true;
            anchorPulse_ = pulse_;
            anchorTime_ = std::max(beat, resetTime_);
        } else {
            const double interval = DurationToSeconds(beat - lastBeat_);
            if (interval > 0.0) {
                // The click still to play and the new one share the time of one beat.
                spacing_
                    = interval / static_cast<double>(remaining + static_cast<std::uint64_t>(clocksPerClick_));
                // Example: 24 clocks per click, 6 pulses left and 0.5 s between beats give spacing
                // 0.5/30 s, a release of 30 more pulses and 60*(24/24)/0.5 = 120 bpm.
                effects.actualBpm = 60.0 * (clocksPerClick_ / 24.0) / interval;
            }
            anchorPulse_ = pulse_;
            anchorTime_ = beat;
        }
        lastBeat_ = beat;
        released_ = pulse_ + remaining + static_cast<std::uint64_t>(clocksPerClick_);
    }
    return effects;
}

std::optional<TimeSource::TimePoint> PulseScheduler::NextPulseTime() const
{
    if (!armed_) {
        return std::nullopt;
    }
    if (conductor_) {
        // All released pulses have played, so playback waits for the next beat.
        if (pulse_ >= released_) {
            return std::nullopt;
        }
    } else if (!running_) {
        return std::nullopt;
    }
    return PulseTime(pulse_);
}

TimeSource::TimePoint PulseScheduler::PulseTime(std::uint64_t pulse) const
{
    // Example: anchor pulse 10, pulse 13 and spacing 0.02 s give anchorTime plus 0.06 s.
    const double pulses = static_cast<double>(pulse - anchorPulse_);
    return anchorTime_ + SecondsToDuration(pulses * spacing_);
}

void PulseScheduler::Reanchor(double spacing)
{
    // The current pulse keeps the time it had under the old spacing; it must be computed before
    // the anchor and spacing change.
    anchorTime_ = PulseTime(pulse_);
    anchorPulse_ = pulse_;
    spacing_ = spacing;
}

double PulseScheduler::BeginPulse(double bufferClockTime)
{
    // Only continuous mode follows the buffer's period; in conductor mode the spacing comes from
    // the beats.
    if (!conductor_ && bufferClockTime > 0.0 && bufferClockTime != spacing_) {
        Reanchor(bufferClockTime);
    }
    return spacing_;
}

void PulseScheduler::Hold(double resumeClockTime, int resumeClocksPerClick)
{
    // With nothing released, NextPulseTime is empty until a beat arrives. Clearing haveBeat_ makes
    // that beat a first beat, so no interval is measured across the hold.
    released_ = pulse_;
    haveBeat_ = false;
    if (resumeClockTime > 0.0) {
        spacing_ = resumeClockTime;
    }
    if (resumeClocksPerClick > 0) {
        clocksPerClick_ = resumeClocksPerClick;
    }
}

void PulseScheduler::Delay(TimeSource::TimePoint time)
{
    // Later pulses keep the spacing, counted from the new anchor.
    anchorTime_ = time;
    anchorPulse_ = pulse_;
}

} // namespace mivo_midi::detail
