/*
 * Counts heap calls, lock calls and minor page faults for one watched thread. Watch turns the
 * std::thread::id into a pthread_t, resets the counters and takes a fault baseline by signalling
 * the thread, whose handler calls getrusage on itself; Unwatch samples again and keeps the
 * difference. While watching is set, the replaced allocation functions and wrapped pthread lock
 * functions below bump the shared atomic counters, but only when they run on the watched thread.
 * Call Watch before Unwatch; PageFaults means something only after Unwatch.
 */
#include "ThreadProbe.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer the replacements are compiled out, so Available answers false and the
// allocation and lock counters stay at zero.
#define MIVO_THREAD_PROBE 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MIVO_THREAD_PROBE 0
#endif
#endif
#ifndef MIVO_THREAD_PROBE
#define MIVO_THREAD_PROBE 1
#endif

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

namespace {

std::atomic<pthread_t> watched {};
std::atomic<bool> watching { false };
// Bumped only from the replaced functions on the watched thread, and reset to zero by each Watch.
std::atomic<std::size_t> allocations { 0 };
std::atomic<std::size_t> locks { 0 };
// The watched thread's own minor fault count, sampled by it in the signal handler.
std::atomic<long> faultSample { 0 };
std::atomic<unsigned> samples { 0 };
// Written only by Watch and Unwatch; Unwatch subtracts this baseline from its own sample.
long faultsAtWatch = 0;
long faults = 0;

[[maybe_unused]] bool OnWatchedThread()
{
    // The acquire load pairs with the release store of watching in Watch, so a thread that sees
    // true also sees the handle stored before it.
    return watching.load(std::memory_order_acquire) && pthread_equal(watched.load(), pthread_self());
}

int SampleSignal()
{
    return SIGRTMIN + 5;
}

void OnSample(int)
{
    rusage usage {};
    if (getrusage(RUSAGE_THREAD, &usage) == 0) {
        faultSample.store(usage.ru_minflt, std::memory_order_relaxed);
    }
    // The handler runs on the signalled thread, so RUSAGE_THREAD gives that thread's own count;
    // the release increment publishes the relaxed store to the waiter.
    samples.fetch_add(1, std::memory_order_release);
}

// The thread's minor faults so far; false when it does not answer.
bool SampleFaults(pthread_t thread, long& count)
{
    // Installed once, on the first call; if sigaction fails, every later sample fails too.
    static const bool installed = [] {
        struct sigaction action { };
        action.sa_handler = &OnSample;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        return sigaction(SampleSignal(), &action, nullptr) == 0;
    }();
    // The counter is read before the signal goes out, so a handler that runs before the wait loop
    // still counts as the answer.
    const unsigned before = samples.load(std::memory_order_acquire);
    if (!installed || pthread_kill(thread, SampleSignal()) != 0) {
        return false;
    }
    // Busy-waits up to two seconds for the handler; a thread that does not run it in time leaves
    // the result false.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (samples.load(std::memory_order_acquire) == before) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
    }
    count = faultSample.load(std::memory_order_relaxed);
    return true;
}

} // namespace

namespace mivo_midi::test {

bool ThreadProbe::Available()
{
    return MIVO_THREAD_PROBE != 0;
}

bool ThreadProbe::Watch(std::thread::id thread)
{
    // Watching goes off first, so the counters stop moving while they are reset; counts from an
    // earlier watch are dropped.
    watching.store(false, std::memory_order_release);
    allocations.store(0);
    locks.store(0);
    faults = 0;
    // An empty id names no thread; the probe stays off.
    if (thread == std::thread::id()) {
        return false;
    }
    // std::thread::id of a running thread holds its pthread_t.
    static_assert(sizeof(std::thread::id) == sizeof(pthread_t));
    pthread_t handle {};
    std::memcpy(&handle, &thread, sizeof handle);
    // The baseline must be taken, or watching stays off and nothing is counted.
    if (!SampleFaults(handle, faultsAtWatch)) {
        return false;
    }
    // The handle is stored before watching is released, so OnWatchedThread never compares against
    // an old thread.
    watched.store(handle);
    watching.store(true, std::memory_order_release);
    return true;
}

void ThreadProbe::Unwatch()
{
    // The exchange turns a second Unwatch, or one after a failed Watch, into a no-op that leaves
    // faults as it was.
    if (!watching.exchange(false, std::memory_order_acq_rel)) {
        return;
    }
    long now = 0;
    // A thread that no longer answers cannot have its faults told: count one.
    faults = SampleFaults(watched.load(), now) ? now - faultsAtWatch : 1;
}

std::size_t ThreadProbe::Allocations()
{
    return allocations.load();
}

std::size_t ThreadProbe::Locks()
{
    return locks.load();
}

long ThreadProbe::PageFaults()
{
    return faults;
}

} // namespace mivo_midi::test

#if MIVO_THREAD_PROBE

// glibc's own allocator under its internal names: the replacements below call
// them, so nothing here needs dlsym (which allocates) to find the next one.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

void CountAllocation()
{
    // Every allocation in the process, on any thread, comes through here, so the check uses only
    // atomics and pthread calls.
    if (OnWatchedThread()) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

void CountLock()
{
    if (OnWatchedThread()) {
        locks.fetch_add(1, std::memory_order_relaxed);
    }
}

template <typename F> F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

// operator new and delete of libstdc++ call these, so C++ and C allocations are
// counted alike.
extern "C" {

void* malloc(std::size_t size)
{
    CountAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    CountAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size)
{
    CountAllocation();
    return __libc_realloc(p, size);
}

void free(void* p)
{
    // free(nullptr) releases nothing, so it is not counted.
    if (p) {
        CountAllocation();
    }
    __libc_free(p);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    CountAllocation();
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    CountAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    CountAllocation();
    // An alignment that is not a power of two or not a multiple of the pointer size (on a 64-bit
    // system, 12 or 2) is refused before allocating; the attempt is still counted.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return 22; // EINVAL
    }
    void* p = __libc_memalign(alignment, size);
    if (!p) {
        return 12; // ENOMEM
    }
    *out = p;
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    // The real function is looked up once, on the first call, and kept in a function-local static;
    // each call is counted, then passed on.
    static const auto next = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    CountLock();
    return next(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    static const auto next = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    CountLock();
    return next(mutex);
}

int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* until)
{
    static const auto next
        = Next<int (*)(pthread_mutex_t*, const struct timespec*)>("pthread_mutex_timedlock");
    CountLock();
    return next(mutex, until);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    static const auto next = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    CountLock();
    return next(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    static const auto next = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    CountLock();
    return next(lock);
}

int pthread_rwlock_tryrdlock(pthread_rwlock_t* lock)
{
    static const auto next = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_tryrdlock");
    CountLock();
    return next(lock);
}

int pthread_rwlock_trywrlock(pthread_rwlock_t* lock)
{
    static const auto next = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_trywrlock");
    CountLock();
    return next(lock);
}

} // extern "C"

#endif
