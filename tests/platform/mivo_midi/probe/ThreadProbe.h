#pragma once

#include <cstddef>
#include <thread>

namespace mivo_midi::test {

// Counts what one watched thread does that a real-time thread must not: every
// allocation and release (malloc, calloc, realloc, aligned allocations and free,
// which operator new and delete call), every lock call (mutexes, try-locks
// included, and reader-writer locks) and the minor page faults it takes. The
// counting replaces the process's allocation functions and wraps the pthread
// lock functions, so it lives in its own test program; the faults are the
// thread's own (getrusage(RUSAGE_THREAD), which the thread is made to call at
// Watch and at Unwatch). Not available under ThreadSanitizer, which wraps the
// same functions.
class ThreadProbe {
public:
    static bool Available();
    // False when the thread could not be reached (an empty id, a thread that
    // has gone): then nothing is counted, and a test must fail on it.
    static bool Watch(std::thread::id thread);
    static void Unwatch();
    static std::size_t Allocations();
    static std::size_t Locks();
    // Minor page faults between Watch and Unwatch (after Unwatch).
    static long PageFaults();
};

} // namespace mivo_midi::test
