#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace mivo::osc {

// The OSC cues that wait a delay before they leave: one queue ordered by due
// time and one thread that sleeps until the earliest is due, runs it, and
// sleeps again. Any number of cues may wait; a long delay never holds back a
// shorter one scheduled after it, and cues due at the same moment run in the
// order they were scheduled.
//
// A task runs on the timer's thread and should be short (one datagram): the
// tasks after it wait for it. An exception a task throws is swallowed. The
// destructor lets every task still waiting run at its due time, then ends the
// thread; it must not run on the timer's thread.
class OscCueTimer {
public:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;

    OscCueTimer();
    ~OscCueTimer();
    OscCueTimer(const OscCueTimer&) = delete;
    OscCueTimer& operator=(const OscCueTimer&) = delete;

    // Runs `task` once `delay` has passed from now.
    void Schedule(std::chrono::milliseconds delay, Task task);
    // Runs `task` at `due` (at once when that has passed).
    void ScheduleAt(Clock::time_point due, Task task);

    // Tasks waiting for their due time (not the one running).
    std::size_t Pending() const;

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // A multimap keeps tasks of equal due time in the order they came.
    std::multimap<Clock::time_point, Task> queue_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace mivo::osc
