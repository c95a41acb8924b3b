#include <mivo_midi/RecorderSink.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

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

} // namespace

void RecorderSink::FreeStorage::operator()(RecordedEvent* events) const noexcept
{
    std::free(events);
}

RecorderSink::RecorderSink(std::size_t capacity)
    : events_(AllocateZeroed(capacity == 0 ? 1 : capacity))
    , capacity_(capacity == 0 ? 1 : capacity)
{
    // Written through once here, so that the thread that records never takes a
    // page fault for a page it records into first: with every core busy those
    // faults put the sending thread's 99th percentile from 0.1 ms to 3-4 ms.
    std::memset(static_cast<void*>(events_.get()), 0, capacity_ * sizeof(RecordedEvent));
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
