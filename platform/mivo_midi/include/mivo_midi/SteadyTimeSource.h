#pragma once

#include <mivo_midi/TimeSource.h>

#include <semaphore.h>

namespace mivo_midi {

// Real time: std::chrono::steady_clock (CLOCK_MONOTONIC). The wait is a POSIX
// semaphore waited on against the monotonic clock, so Wake is lock-free and the
// sleeping thread wakes at its deadline without polling.
class SteadyTimeSource final : public TimeSource {
public:
    SteadyTimeSource();
    ~SteadyTimeSource() override;
    SteadyTimeSource(const SteadyTimeSource&) = delete;
    SteadyTimeSource& operator=(const SteadyTimeSource&) = delete;

    TimePoint Now() const override;
    void WaitUntil(TimePoint deadline) override;
    void Wake() override;

private:
    sem_t wake_;
};

} // namespace mivo_midi
