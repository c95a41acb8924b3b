#pragma once

#include <pthread.h>

#include <chrono>
#include <string>
#include <thread>

namespace mivo_midi::detail {

// Asks for SCHED_FIFO for `thread` (the MIDI output's `role` thread: "output",
// "sending"). Where the system refuses, the thread stays at normal priority and
// playback goes on; the sentence to report is returned, else an empty string.
std::string RequestRealtimePriorityFor(pthread_t thread, const char* role);
// The same for the calling thread, which also gets the finest timer slack.
std::string RequestRealtimePriority(const char* role);
// The CPU time `thread` has used so far (0 for one not running).
std::chrono::nanoseconds ThreadCpuTime(const std::thread& thread);

} // namespace mivo_midi::detail
