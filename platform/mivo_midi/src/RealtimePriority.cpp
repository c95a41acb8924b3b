#include "RealtimePriority.h"

#include "Diagnostics.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <cstring>
#include <string>

namespace mivo_midi::detail {

void RequestRealtimePriority()
{
    // Wake-ups as close to the deadline as the kernel can (default slack is 50 us).
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    sched_param param {};
    const int highest = sched_get_priority_max(SCHED_FIFO);
    param.sched_priority = highest > 70 ? 70 : highest;
    const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (error != 0) {
        ReportOnce("no-realtime",
            std::string("no real-time priority for the MIDI output thread (") + std::strerror(error)
                + "); it runs at normal priority");
    }
}

std::string RequestRealtimePriorityFor(pthread_t thread)
{
    sched_param param {};
    const int highest = sched_get_priority_max(SCHED_FIFO);
    param.sched_priority = highest > 70 ? 70 : highest;
    const int error = pthread_setschedparam(thread, SCHED_FIFO, &param);
    if (error != 0) {
        return std::string("no real-time priority for the MIDI sending thread (") + std::strerror(error)
            + "); it runs at normal priority";
    }
    return {};
}

} // namespace mivo_midi::detail
