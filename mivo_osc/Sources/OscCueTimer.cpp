#include "OscCueTimer.h"

#include <utility>

namespace mivo::osc {

OscCueTimer::OscCueTimer()
    : thread_([this] { Run(); })
{
}

OscCueTimer::~OscCueTimer()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void OscCueTimer::Schedule(std::chrono::milliseconds delay, Task task)
{
    ScheduleAt(Clock::now() + delay, std::move(task));
}

void OscCueTimer::ScheduleAt(Clock::time_point due, Task task)
{
    bool earliest = false;
    {
        std::lock_guard lock(mutex_);
        const auto added = queue_.emplace(due, std::move(task));
        earliest = added == queue_.begin();
    }
    // Only a new earliest task changes how long the thread sleeps.
    if (earliest) {
        changed_.notify_one();
    }
}

std::size_t OscCueTimer::Pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void OscCueTimer::Run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        if (queue_.empty()) {
            if (ending_) {
                return;
            }
            changed_.wait(lock);
            continue;
        }
        const auto first = queue_.begin();
        const Clock::time_point due = first->first;
        if (Clock::now() < due) {
            // Woken early by a new earliest task, by the end, or spuriously:
            // look at the queue again.
            changed_.wait_until(lock, due);
            continue;
        }
        Task task = std::move(first->second);
        queue_.erase(first);
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A cue that could not be sent must not stop the ones after it.
        }
        task = nullptr; // what the task holds goes outside the lock, too
        lock.lock();
    }
}

} // namespace mivo::osc
