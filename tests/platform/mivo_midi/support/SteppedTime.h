#pragma once

#include <mivo_midi/TimeSource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace mivo_midi::test {

// Time that moves only when a test steps it, but that the engine takes for real
// time: the output runs its sending thread, which waits on a waiter of its own
// (MakeWaiter) on the same time. A step can wait for every waiting thread to be
// done with what is due, or only for the waiters made by MakeWaiter (the
// sending thread), so that a test can stall the preparing thread (hold a lock
// it fills under) while time goes on, and see whether the sending thread still
// sends each event at its time.
class SteppedTime final : public TimeSource {
public:
    enum class Wait { All, Made };

    explicit SteppedTime(TimePoint start = TimePoint {} + std::chrono::seconds(1));
    ~SteppedTime() override;

    TimePoint Now() const override;
    void WaitUntil(TimePoint deadline) override;
    void Wake() override;
    bool IsRealTime() const override { return true; }
    std::shared_ptr<TimeSource> MakeWaiter() override;

    // Moves the time forward (never back) and returns once the waiters chosen are
    // idle again (waiting, with nothing due), or false after `limit` of real time.
    bool AdvanceTo(
        TimePoint time, Wait wait = Wait::All, std::chrono::milliseconds limit = std::chrono::seconds(10));
    bool AdvanceBy(
        Duration step, Wait wait = Wait::All, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    struct Waiter {
        bool made = false;
        bool waiting = false;
        bool woken = false;
        TimePoint deadline = TimePoint::max();
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        // Read without the lock: the sending thread takes none.
        std::atomic<TimePoint::rep> now { 0 };
        std::vector<std::shared_ptr<Waiter>> waiters;
    };

    SteppedTime(std::shared_ptr<Shared> shared, bool made);
    static bool Idle(const Shared& shared, const Waiter& waiter);

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Waiter> waiter_;
};

} // namespace mivo_midi::test
