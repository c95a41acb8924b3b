#pragma once

#include <semaphore.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace mivo_midi::detail {

// Wakes a thread that waits for work. Post never blocks or allocates: a
// real-time thread or a JACK callback may call it.
class Wakeup {
public:
    Wakeup() { sem_init(&semaphore_, 0, 0); }
    ~Wakeup() { sem_destroy(&semaphore_); }
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void Post() { sem_post(&semaphore_); }
    // Returns after a Post (one wait for each).
    void Wait()
    {
        while (sem_wait(&semaphore_) != 0 && errno == EINTR) { }
    }
    // The same, or once `limit` has passed.
    void WaitFor(std::chrono::nanoseconds limit)
    {
        timespec until {};
        clock_gettime(CLOCK_MONOTONIC, &until);
        const auto nanoseconds = until.tv_nsec + limit.count();
        until.tv_sec += static_cast<time_t>(nanoseconds / 1'000'000'000);
        until.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
        while (sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) { }
    }

private:
    sem_t semaphore_ {};
};

} // namespace mivo_midi::detail
