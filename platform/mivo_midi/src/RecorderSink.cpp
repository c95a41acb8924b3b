#include <mivo_midi/RecorderSink.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older headers lack the name
#endif

namespace mivo_midi {

namespace {

static_assert(std::is_trivially_copyable_v<RecordedEvent> && std::is_trivially_destructible_v<RecordedEvent>,
    "the storage is zeroed memory from calloc");

// Zeroed memory is what RecordedEvent's defaults are.
RecordedEvent* AllocateZeroed(std::size_t capacity)
{
    void* storage = std::calloc(capacity, sizeof(RecordedEvent));
    if (storage == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<RecordedEvent*>(storage);
}

// Maps every page of the storage in now, writable. A plain memset of memory that
// calloc has just zeroed is removed by the compiler, so the kernel is asked
// (MADV_POPULATE_WRITE), and where it cannot (before Linux 5.14) each page gets a
// volatile write, which the compiler must keep.
void TouchPages(void* storage, std::size_t bytes)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    const auto begin = reinterpret_cast<std::uintptr_t>(storage);
    const std::uintptr_t first = begin / page * page;
    const std::uintptr_t end = begin + bytes;
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0) {
        return;
    }
    auto* bytesOf = static_cast<volatile unsigned char*>(storage);
    for (std::uintptr_t at = begin; at < end; at = (at / page + 1) * page) {
        bytesOf[at - begin] = 0;
    }
}

} // namespace

void RecorderSink::FreeStorage::operator()(RecordedEvent* events) const noexcept
{
    std::free(events);
}

RecorderSink::RecorderSink(std::size_t capacity)
    : events_(AllocateZeroed(capacity == 0 ? 1 : capacity))
    , capacity_(capacity == 0 ? 1 : capacity)
{
    // The thread that records must never take a page fault for a page it records
    // into first: with every core busy those faults put the sending thread's 99th
    // percentile from 0.1 ms to 3-4 ms.
    TouchPages(events_.get(), capacity_ * sizeof(RecordedEvent));
}

void RecorderSink::Send(const SinkMessage& message)
{
    const std::size_t index = count_.load(std::memory_order_relaxed);
    if (index >= capacity_) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    RecordedEvent& e = events_[index];
    e.status = message.bytes[0];
    e.data1 = message.size > 1 ? message.bytes[1] : 0;
    e.data2 = message.size > 2 ? message.bytes[2] : 0;
    e.size = message.size;
    e.trackId = message.trackId;
    e.scheduled = message.scheduled;
    e.actual = message.actual;
    // Publishes the slot: readers only look below the count.
    count_.store(index + 1, std::memory_order_release);
}

std::vector<RecordedEvent> RecorderSink::GetEvents() const
{
    const std::size_t count = count_.load(std::memory_order_acquire);
    return std::vector<RecordedEvent>(events_.get(), events_.get() + count);
}

void RecorderSink::Clear()
{
    count_.store(0, std::memory_order_release);
    dropped_.store(0, std::memory_order_relaxed);
}

} // namespace mivo_midi
