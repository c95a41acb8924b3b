/*
 * Steps a shared clock by hand while threads wait on it as if it were real time. The test's
 * SteppedTime and every waiter made by MakeWaiter share one Shared block. WaitUntil marks its own
 * Waiter as waiting with a deadline and sleeps on the shared condition variable. AdvanceTo stores
 * the new time, wakes everyone, then blocks until each chosen waiter is idle again. Every change
 * to a waiter's state notifies all, because the stepping thread waits on the same variable.
 */
#include "SteppedTime.h"

#include <algorithm>

namespace mivo_midi::test {

SteppedTime::SteppedTime(TimePoint start)
    : SteppedTime(std::make_shared<Shared>(), false)
{
    shared_->now.store(start.time_since_epoch().count());
}

SteppedTime::~SteppedTime()
{
    std::lock_guard lock(shared_->mutex);
    // Drops this waiter, so no later step waits on a thread that is gone.
    std::erase(shared_->waiters, waiter_);
    shared_->changed.notify_all();
}

SteppedTime::SteppedTime(std::shared_ptr<Shared> shared, bool made)
    : shared_(std::move(shared))
    , waiter_(std::make_shared<Waiter>())
{
    waiter_->made = made;
    std::lock_guard lock(shared_->mutex);
    shared_->waiters.push_back(waiter_);
}

TimeSource::TimePoint SteppedTime::Now() const
{
    return TimePoint(Duration(shared_->now.load(std::memory_order_acquire)));
}

void SteppedTime::WaitUntil(TimePoint deadline)
{
    std::unique_lock lock(shared_->mutex);
    Waiter& w = *waiter_;
    w.waiting = true;
    w.deadline = deadline;
    shared_->changed.notify_all();
    shared_->changed.wait(
        lock, [&] { return w.woken || (deadline != TimePoint::max() && Now() >= deadline); });
    // Reset before notifying: a waiter that has just woken is not idle, so a step keeps waiting
    // until it calls WaitUntil again.
    w.woken = false;
    w.waiting = false;
    w.deadline = TimePoint::max();
    shared_->changed.notify_all();
}

void SteppedTime::Wake()
{
    std::lock_guard lock(shared_->mutex);
    waiter_->woken = true;
    shared_->changed.notify_all();
}

std::shared_ptr<TimeSource> SteppedTime::MakeWaiter()
{
    return std::shared_ptr<SteppedTime>(new SteppedTime(shared_, true));
}

bool SteppedTime::Idle(const Shared& shared, const Waiter& waiter)
{
    const TimePoint now { Duration(shared.now.load()) };
    return waiter.waiting && !waiter.woken && (waiter.deadline == TimePoint::max() || waiter.deadline > now);
}

bool SteppedTime::AdvanceTo(TimePoint time, Wait wait, std::chrono::milliseconds limit)
{
    std::unique_lock lock(shared_->mutex);
    if (time > Now()) {
        shared_->now.store(time.time_since_epoch().count(), std::memory_order_release);
    }
    shared_->changed.notify_all();
    return shared_->changed.wait_for(lock, limit, [&] {
        for (const auto& w : shared_->waiters) {
            if ((wait == Wait::All || w->made) && !Idle(*shared_, *w)) {
                return false;
            }
        }
        return true;
    });
}

bool SteppedTime::AdvanceBy(Duration step, Wait wait, std::chrono::milliseconds limit)
{
    return AdvanceTo(Now() + step, wait, limit);
}

} // namespace mivo_midi::test
