/*
 * Lets a thread sleep until a steady-clock deadline or until Wake posts the semaphore, whichever
 * comes first; any thread may call Wake.
 */
#include <mivo_midi/SteadyTimeSource.h>

#include <cerrno>
#include <ctime>

namespace mivo_midi {

SteadyTimeSource::SteadyTimeSource()
{
    sem_init(&wake_, 0, 0);
}

SteadyTimeSource::~SteadyTimeSource()
{
    sem_destroy(&wake_);
}

TimeSource::TimePoint SteadyTimeSource::Now() const
{
    return Clock::now();
}

void SteadyTimeSource::WaitUntil(TimePoint deadline)
{
    // A deadline of TimePoint::max() means no timeout: only a Wake ends the wait, and an
    // interrupted wait is retried.
    if (deadline == TimePoint::max()) {
        while (sem_wait(&wake_) != 0 && errno == EINTR) { }
    } else {
        // steady_clock is CLOCK_MONOTONIC on Linux, so its count is the deadline.
        const auto ns
            = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
        // A deadline at or before the clock's epoch has already passed, so the call returns at
        // once.
        if (ns <= 0) {
            return;
        }
        timespec abs {};
        abs.tv_sec = static_cast<time_t>(ns / 1000000000);
        abs.tv_nsec = static_cast<long>(ns % 1000000000);
        while (sem_clockwait(&wake_, CLOCK_MONOTONIC, &abs) != 0 && errno == EINTR) { }
    }
    // Several wakes while busy count as one.
    while (sem_trywait(&wake_) == 0) { }
}

void SteadyTimeSource::Wake()
{
    sem_post(&wake_);
}

} // namespace mivo_midi
