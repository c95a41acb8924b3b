#pragma once

#include <pthread.h>

#include <string>

namespace mivo_midi::detail {

// Asks for SCHED_FIFO for the calling thread and the finest timer slack. Where
// the system refuses, the thread stays at normal priority and one warning line
// (once per process) says so; playback never fails because of it.
void RequestRealtimePriority();
// Asks for SCHED_FIFO for `thread` (from another thread); returns the sentence
// to report when the system refuses, else an empty string.
std::string RequestRealtimePriorityFor(pthread_t thread);

} // namespace mivo_midi::detail
