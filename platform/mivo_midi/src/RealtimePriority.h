#pragma once

namespace mivo_midi::detail {

// Asks for SCHED_FIFO for the calling thread and the finest timer slack. Where
// the system refuses, the thread stays at normal priority and one warning line
// (once per process) says so; playback never fails because of it.
void RequestRealtimePriority();

} // namespace mivo_midi::detail
