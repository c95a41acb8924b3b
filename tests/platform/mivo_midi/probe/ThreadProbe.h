#pragma once

#include <cstddef>
#include <thread>

namespace mivo_midi::test {

// Counts what one watched thread does that a real-time thread must not: every
// allocation (operator new and malloc) and every lock call (mutexes, try-locks
// included, and reader-writer locks). The counting replaces the process's
// operator new and wraps the pthread lock functions, so it lives in its own test
// program. Not available under ThreadSanitizer, which wraps the same functions.
class ThreadProbe {
public:
    static bool Available();
    static void Watch(std::thread::id thread);
    static void Unwatch();
    static std::size_t Allocations();
    static std::size_t Locks();
};

} // namespace mivo_midi::test
