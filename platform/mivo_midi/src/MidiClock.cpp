/*
 * Holds the clock's position, rate, arming, caesura and conducted-beat counts in one ClockState
 * behind a mutex, so player threads can change it and the output's preparing thread can read it.
 * Every setter except SetPositionClockTime goes through Modify, which changes the state under the
 * lock, republishes the clock time, jump clock time and jump generation to atomics, bumps the
 * version and then wakes the time source. Readers compare the version, then copy the whole state
 * with GetState or, without blocking, with TryGetState. A shared ClockLink ties the clock to at
 * most one MidiOutput, which DetachFromOutput stops when the clock goes away.
 */
#include <mivo_midi/MidiClock.h>

#include <mivo_midi/MidiOutput.h>

#include "ClockLink.h"

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <utility>

namespace mivo_midi {

namespace {

// A jump and an arming both take the rate of the position they go to; values of
// 0 mean "keep what the clock has".
void ApplyClockRate(ClockState& s, unsigned int ticksPerClock, int clocksPerClick, double clockTime)
{
    // A rate of 0 is raised to 1 tick per clock, so the stored rate is never zero.
    s.ticksPerClock = ticksPerClock == 0 ? 1 : ticksPerClock;
    if (clocksPerClick > 0) {
        s.clocksPerClick = clocksPerClick;
    }
    // The jump period is kept in step with the position's, because FillOne tags a buffer with
    // GetJumpClockTime when the jump generation changed during its fill.
    if (clockTime > 0.0) {
        s.clockTime = clockTime;
        s.jumpClockTime = clockTime;
    }
}

} // namespace

MidiClock::MidiClock(std::shared_ptr<TimeSource> timeSource)
    : timeSource_(std::move(timeSource))
    , link_(std::make_shared<detail::ClockLink>())
{
}

MidiClock::~MidiClock()
{
    DetachFromOutput();
}

// The atomics are stored inside the lock after the change, so a reader that sees the new version
// also sees the matching times and generation. Wake runs after the lock is released, so a woken
// thread does not block on mutex_ at once.
template <typename Change> void MidiClock::Modify(Change&& change)
{
    {
        std::lock_guard lock(mutex_);
        change(state_);
        positionClockTime_.store(state_.clockTime, std::memory_order_release);
        jumpClockTime_.store(state_.jumpClockTime, std::memory_order_release);
        jumpGeneration_.store(state_.jumpGeneration, std::memory_order_release);
        version_.fetch_add(1, std::memory_order_acq_rel);
    }
    timeSource_->Wake();
}

void MidiClock::SetTicksPerClock(unsigned int ticksPerClock)
{
    Modify([&](ClockState& s) { s.ticksPerClock = ticksPerClock == 0 ? 1 : ticksPerClock; });
}

void MidiClock::SetClocksPerClick(int clocksPerClick)
{
    // Zero or a negative count restores 24 clocks per click.
    Modify([&](ClockState& s) { s.clocksPerClick = clocksPerClick > 0 ? clocksPerClick : 24; });
}

void MidiClock::SetClockTime(double clockTime, unsigned int preJumpTick)
{
    // The negated test rejects NaN as well as 0 and negative values, since NaN compares false with
    // everything.
    if (!(clockTime > 0.0)) {
        return;
    }
    Modify([&](ClockState& s) {
        s.clockTime = clockTime;
        s.userClockTime = clockTime;
        // The generation lets a reader tell a newly chosen tempo apart from an unchanged one, even
        // when the same value is set twice.
        ++s.userClockTimeGeneration;
        s.preJumpTick = preJumpTick;
    });
}

void MidiClock::SetTickIndex(unsigned int tick, int clockNumber, unsigned int ticksPerClock,
    int clocksPerClick, double clockTime, unsigned int preJumpTick)
{
    Modify([&](ClockState& s) {
        s.tickIndex = tick;
        s.clockNumber = clockNumber;
        ApplyClockRate(s, ticksPerClock, clocksPerClick, clockTime);
        s.preJumpTick = preJumpTick;
        // FillOne compares this generation before and after a fill to detect a jump made
        // meanwhile.
        ++s.jumpGeneration;
    });
}

void MidiClock::SetCaesura(unsigned int tick, double clockTime, int clocksPerClick)
{
    Modify([&](ClockState& s) {
        s.caesuraSet = true;
        s.caesuraTick = tick;
        if (clockTime > 0.0) {
            s.caesuraClockTime = clockTime;
        }
        // Without a positive value the caesura keeps the rate in force; for example, -1 with 24 in
        // force stores 24.
        s.caesuraClocksPerClick = clocksPerClick > 0 ? clocksPerClick : s.clocksPerClick;
        ++s.caesuraGeneration;
    });
}

void MidiClock::ArmPlayback(
    unsigned int ticksPerClock, int clocksPerClick, double clockTime, unsigned int tick, int clockNumber)
{
    // Arming records the current beat count as the baseline for conducted beats and leaves
    // continuous mode. The new arm generation makes RefreshClock reset the scheduler instead of
    // applying a change.
    Modify([&](ClockState& s) {
        s.armed = true;
        ++s.armGeneration;
        s.beatCountAtArming = s.beatCount;
        s.continuous = false;
        ApplyClockRate(s, ticksPerClock, clocksPerClick, clockTime);
        s.tickIndex = tick;
        s.clockNumber = clockNumber;
    });
}

void MidiClock::DisarmPlayback()
{
    Modify([](ClockState& s) { s.armed = false; });
}

void MidiClock::ContinuousMode()
{
    // Now is read before the lock is taken, so the time source is never called while mutex_ is
    // held.
    const auto now = timeSource_->Now();
    Modify([&](ClockState& s) {
        s.continuous = true;
        s.runSince = now;
    });
}

void MidiClock::ConductBeat()
{
    const auto now = timeSource_->Now();
    bool counted = false;
    Modify([&](ClockState& s) {
        // Beats count only while the clock is armed and conducted. When it is disarmed or
        // continuous, a beat changes nothing and sends no status pulse.
        if (s.armed && !s.continuous) {
            ++s.beatCount;
            s.lastBeatTime = now;
            counted = true;
        }
    });
    if (counted) {
        notify::callbackDispatcher.Notify(notify::names::statusPulse, nullptr);
    }
}

void MidiClock::SetConductorClickTimerCallback(std::function<void()> callback)
{
    std::lock_guard lock(callbackMutex_);
    clickCallback_ = std::move(callback);
}

void MidiClock::SetDownbeatTimerCallback(std::function<void()> callback)
{
    std::lock_guard lock(callbackMutex_);
    downbeatCallback_ = std::move(callback);
}

bool MidiClock::GetPlaybackIsArmed() const
{
    std::lock_guard lock(mutex_);
    return state_.armed;
}

// Unlike Modify, this leaves the jump data and generations alone and does not wake the time
// source. An unchanged value does not bump the version either.
void MidiClock::SetPositionClockTime(double clockTime)
{
    if (!(clockTime > 0.0)) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (state_.clockTime != clockTime) {
        state_.clockTime = clockTime;
        positionClockTime_.store(clockTime, std::memory_order_release);
        version_.fetch_add(1, std::memory_order_acq_rel);
    }
}

void MidiClock::SetTimeSource(std::shared_ptr<TimeSource> timeSource)
{
    // A null argument keeps the current source.
    if (timeSource) {
        timeSource_ = std::move(timeSource);
    }
}

ClockState MidiClock::GetState() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

bool MidiClock::TryGetState(ClockState& state) const
{
    // A caller that must not block can skip this instant and try again. On false, state is left
    // untouched.
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        return false;
    }
    state = state_;
    return true;
}

void MidiClock::FireClickCallback()
{
    // The callback is copied under the lock and called outside it. A callback can then replace
    // itself without deadlock, and a concurrent set cannot destroy it while it runs.
    std::function<void()> callback;
    {
        std::lock_guard lock(callbackMutex_);
        callback = clickCallback_;
    }
    if (callback) {
        callback();
    }
}

void MidiClock::FireDownbeatCallback()
{
    std::function<void()> callback;
    {
        std::lock_guard lock(callbackMutex_);
        callback = downbeatCallback_;
    }
    if (callback) {
        callback();
    }
}

std::shared_ptr<detail::ClockLink> MidiClock::AttachOutput(MidiOutput* output)
{
    // The output keeps the same ClockLink. Whichever side goes first clears the pointer under this
    // mutex, so the other side finds null instead of a dangling pointer.
    std::lock_guard lock(link_->mutex);
    link_->output = output;
    return link_;
}

void MidiClock::DetachFromOutput()
{
    // Held while the output stops its thread, so the output cannot be destroyed
    // meanwhile (its destructor unhooks itself under the same mutex).
    std::lock_guard lock(link_->mutex);
    if (link_->output) {
        // OnClockDestroyed stops the output's threads and clears its clock pointer before this
        // clock is gone.
        link_->output->OnClockDestroyed();
        link_->output = nullptr;
    }
}

} // namespace mivo_midi
