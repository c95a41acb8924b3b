/*
 * A time source whose clock moves only when told to. WaitUntil blocks until the clock reaches the
 * deadline or Wake is called. A driving thread uses AdvanceTo or WaitForIdle to move time and then
 * wait until the waiter is blocked again.
 */
#include <mivo_midi/ManualTimeSource.h>

namespace mivo_midi {

ManualTimeSource::ManualTimeSource(Mode mode, TimePoint start)
    : now_(start.time_since_epoch().count())
    , mode_(mode)
{
}

TimeSource::TimePoint ManualTimeSource::Now() const
{
    return TimePoint(Duration(now_.load(std::memory_order_acquire)));
}

void ManualTimeSource::WaitUntil(TimePoint deadline)
{
    std::unique_lock lock(mutex_);
    // AutoAdvance returns at once only for a finite deadline with no pending Wake. A max deadline
    // or a pending Wake takes the normal wait, which consumes the wake.
    if (mode_ == Mode::AutoAdvance && deadline != TimePoint::max() && !woken_) {
        if (deadline > Now()) {
            now_.store(deadline.time_since_epoch().count(), std::memory_order_release);
        }
        changed_.notify_all();
        return;
    }
    waiting_ = true;
    deadline_ = deadline;
    changed_.notify_all();
    changed_.wait(lock, [&] { return woken_ || (deadline_ != TimePoint::max() && Now() >= deadline_); });
    // Each return consumes at most one Wake.
    woken_ = false;
    waiting_ = false;
    deadline_ = TimePoint::max();
    changed_.notify_all();
}

void ManualTimeSource::Wake()
{
    std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
}

bool ManualTimeSource::IdleLocked() const
{
    // Idle means a waiter is blocked with no pending wake and its deadline, if any, still ahead.
    return waiting_ && !woken_ && (deadline_ == TimePoint::max() || deadline_ > Now());
}

bool ManualTimeSource::AdvanceTo(TimePoint time, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    if (time > Now()) {
        now_.store(time.time_since_epoch().count(), std::memory_order_release);
    }
    changed_.notify_all();
    // Returns false when the waiter has not settled within `limit`.
    return changed_.wait_for(lock, limit, [&] { return IdleLocked(); });
}

bool ManualTimeSource::AdvanceBy(Duration step, std::chrono::milliseconds limit)
{
    return AdvanceTo(Now() + step, limit);
}

bool ManualTimeSource::WaitForIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return IdleLocked(); });
}

void ManualTimeSource::SetMode(Mode mode)
{
    std::lock_guard lock(mutex_);
    mode_ = mode;
    changed_.notify_all();
}

} // namespace mivo_midi
