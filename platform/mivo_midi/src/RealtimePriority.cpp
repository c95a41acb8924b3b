/*
 * Requests SCHED_FIFO for the MIDI threads and reads a thread's CPU clock. A refusal comes back as
 * a sentence instead of an exception, so playback continues at normal priority.
 */
#include "RealtimePriority.h"

#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <cstring>

namespace mivo_midi::detail {

std::string RequestRealtimePriorityFor(pthread_t thread, const char* role)
{
    sched_param param {};
    const int highest = sched_get_priority_max(SCHED_FIFO);
    // Priority is capped at 70, or at the system maximum if that is lower.
    param.sched_priority = highest > 70 ? 70 : highest;
    // pthread_setschedparam returns its error number rather than setting errno, so that number is
    // what strerror is given.
    const int error = pthread_setschedparam(thread, SCHED_FIFO, &param);
    if (error != 0) {
        return std::string("no real-time priority for the MIDI ") + role + " thread (" + std::strerror(error)
            + "); it runs at normal priority";
    }
    return {};
}

std::string RequestRealtimePriority(const char* role)
{
    // Wake-ups as close to the deadline as the kernel can (default slack is 50 us).
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    return RequestRealtimePriorityFor(pthread_self(), role);
}

std::chrono::nanoseconds ThreadCpuTime(const std::thread& thread)
{
    // A thread that is not joinable has no native handle to ask, so it counts as 0.
    if (!thread.joinable()) {
        return std::chrono::nanoseconds(0);
    }
    clockid_t id {};
    if (pthread_getcpuclockid(const_cast<std::thread&>(thread).native_handle(), &id) != 0) {
        return std::chrono::nanoseconds(0);
    }
    timespec ts {};
    clock_gettime(id, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

} // namespace mivo_midi::detail
