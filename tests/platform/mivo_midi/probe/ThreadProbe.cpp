#include "ThreadProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_THREAD__)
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

namespace {

std::atomic<pthread_t> watched {};
std::atomic<bool> watching { false };
std::atomic<std::size_t> allocations { 0 };
std::atomic<std::size_t> locks { 0 };

[[maybe_unused]] bool OnWatchedThread()
{
    return watching.load(std::memory_order_acquire) && pthread_equal(watched.load(), pthread_self());
}

} // namespace

namespace mivo_midi::test {

bool ThreadProbe::Available()
{
    return MIVO_THREAD_PROBE != 0;
}

void ThreadProbe::Watch(std::thread::id thread)
{
    // std::thread::id of a running thread holds its pthread_t.
    static_assert(sizeof(std::thread::id) == sizeof(pthread_t));
    pthread_t handle {};
    __builtin_memcpy(&handle, &thread, sizeof handle);
    watched.store(handle);
    allocations.store(0);
    locks.store(0);
    watching.store(true, std::memory_order_release);
}

void ThreadProbe::Unwatch()
{
    watching.store(false, std::memory_order_release);
}

std::size_t ThreadProbe::Allocations()
{
    return allocations.load();
}

std::size_t ThreadProbe::Locks()
{
    return locks.load();
}

} // namespace mivo_midi::test

#if MIVO_THREAD_PROBE

namespace {

void* Allocate(std::size_t size)
{
    if (OnWatchedThread()) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (OnWatchedThread()) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    const auto align = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) {
        return p;
    }
    throw std::bad_alloc();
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

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

extern "C" {

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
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
