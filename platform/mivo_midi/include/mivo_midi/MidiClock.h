#pragma once

#include <mivo_midi/ClockState.h>
#include <mivo_midi/TimeSource.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace mivo_midi {

class MidiOutput;
namespace detail {
struct ClockLink;
}

// The MIDI clock of a player: where playback stands in MIDI clocks, how long a
// clock lasts, and whether it runs by itself (continuous mode) or one click per
// conducted beat (conductor mode). The show control sets it; the output thread
// of the MidiOutput built over it turns it into the times at which each buffer
// plays. The clock keeps no thread of its own.
//
// Every operation may be called from any thread; none blocks for long (a short
// internal lock). The output's preparing thread takes that lock around a fill and
// a start, and only try-locks it between pulses; the sending thread never uses
// the clock.
class MidiClock {
public:
    explicit MidiClock(std::shared_ptr<TimeSource> timeSource);
    // Stops and joins the thread of an output still built over this clock, so the
    // output never uses a clock that is being destroyed.
    virtual ~MidiClock();
    MidiClock(const MidiClock&) = delete;
    MidiClock& operator=(const MidiClock&) = delete;

    virtual void SetTicksPerClock(unsigned int ticksPerClock);
    virtual void SetClocksPerClick(int clocksPerClick);
    // A new period (seconds per MIDI clock) for the running clock, from the next
    // clock on (the user changed the tempo scale).
    virtual void SetClockTime(double clockTime, unsigned int preJumpTick);
    // A new position after a load, seek or jump, with the values that hold there.
    virtual void SetTickIndex(unsigned int tick, int clockNumber, unsigned int ticksPerClock,
        int clocksPerClick, double clockTime, unsigned int preJumpTick);
    // In conductor mode the clock holds at `tick` until the next beat, then goes
    // on with `clockTime` and `clocksPerClick`.
    virtual void SetCaesura(unsigned int tick, double clockTime, int clocksPerClick);
    // Armed at a position, in conductor mode and idle: nothing plays until a beat
    // or ContinuousMode.
    virtual void ArmPlayback(
        unsigned int ticksPerClock, int clocksPerClick, double clockTime, unsigned int tick, int clockNumber);
    virtual void DisarmPlayback();
    // The clock runs by itself from now on.
    virtual void ContinuousMode();
    // A conducted beat: in conductor mode while armed, the clock moves one more
    // click and `notify::names::statusPulse` is sent (on the caller's thread).
    virtual void ConductBeat();
    // Called (on the output's notifier thread) at every click and every downbeat
    // that the output plays.
    virtual void SetConductorClickTimerCallback(std::function<void()> callback);
    virtual void SetDownbeatTimerCallback(std::function<void()> callback);
    virtual bool GetPlaybackIsArmed() const;

    // --- Engine side (not part of the player's interface) ---

    // The period at the position the buffer fill has just reached (the tempo map
    // and scales there); HowToPlayWithMidiClock reports it after every advance.
    void SetPositionClockTime(double clockTime);

    const std::shared_ptr<TimeSource>& GetTimeSource() const { return timeSource_; }
    // Only before an output is built over the clock.
    void SetTimeSource(std::shared_ptr<TimeSource> timeSource);

    ClockState GetState() const;
    // Copies the state without waiting: false when another thread holds the lock
    // at this moment (the output thread then keeps its last copy).
    bool TryGetState(ClockState& state) const;
    // Changes with every change of the state.
    std::uint64_t GetVersion() const { return version_.load(std::memory_order_acquire); }
    // Lock-free reads for the buffer fill: the period at the position reached, and
    // the number of jumps so far with the period at the last jump target.
    double GetPositionClockTime() const { return positionClockTime_.load(std::memory_order_acquire); }
    std::uint64_t GetJumpGeneration() const { return jumpGeneration_.load(std::memory_order_acquire); }
    double GetJumpClockTime() const { return jumpClockTime_.load(std::memory_order_acquire); }

    void FireClickCallback();
    void FireDownbeatCallback();

    // The output built over this clock registers itself (one at a time) and
    // keeps the link, through which it unhooks itself when it goes first.
    std::shared_ptr<detail::ClockLink> AttachOutput(MidiOutput* output);

protected:
    // Stops the attached output's thread; every destructor in the chain calls it first.
    void DetachFromOutput();
    template <typename Change> void Modify(Change&& change);

private:
    std::shared_ptr<TimeSource> timeSource_;
    mutable std::mutex mutex_;
    ClockState state_;
    std::atomic<std::uint64_t> version_ { 0 };
    std::atomic<double> positionClockTime_ { 0.5 / 24 };
    std::atomic<std::uint64_t> jumpGeneration_ { 0 };
    std::atomic<double> jumpClockTime_ { 0.5 / 24 };

    std::mutex callbackMutex_;
    std::function<void()> clickCallback_;
    std::function<void()> downbeatCallback_;

    std::shared_ptr<detail::ClockLink> link_; // to the output built over this clock
};

} // namespace mivo_midi
