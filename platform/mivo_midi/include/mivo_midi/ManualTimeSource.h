#pragma once

#include <mivo_midi/TimeSource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace mivo_midi {

// Time that moves only when it is moved: tests step it by hand and playback
// becomes exact and free of sleeps. In the auto-advance mode every wait for a
// deadline jumps the time to that deadline at once, which renders a song as fast
// as the machine can (WAV renders use it).
class ManualTimeSource final : public TimeSource {
public:
    enum class Mode { Manual, AutoAdvance };

    explicit ManualTimeSource(
        Mode mode = Mode::Manual, TimePoint start = TimePoint {} + std::chrono::seconds(1));

    TimePoint Now() const override;
    void WaitUntil(TimePoint deadline) override;
    void Wake() override;
    bool IsRealTime() const override { return false; }

    // Manual mode: moves the time forward (never back) and returns once the
    // waiting thread has done everything due up to the new time and sleeps again,
    // or after `limit` of real time (false then; the output thread is stuck).
    bool AdvanceTo(TimePoint time, std::chrono::milliseconds limit = std::chrono::seconds(10));
    bool AdvanceBy(Duration step, std::chrono::milliseconds limit = std::chrono::seconds(10));
    bool AdvanceBySeconds(double seconds) { return AdvanceBy(SecondsToDuration(seconds)); }

    // Returns once the waiting thread sleeps with nothing due (after commands it
    // was woken for), or false after `limit` of real time.
    bool WaitForIdle(std::chrono::milliseconds limit = std::chrono::seconds(10));

    void SetMode(Mode mode);

private:
    bool IdleLocked() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<TimePoint::rep> now_;
    Mode mode_;
    bool waiting_ = false;
    bool woken_ = false;
    TimePoint deadline_ = TimePoint::max();
};

} // namespace mivo_midi
