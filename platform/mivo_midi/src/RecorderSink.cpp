#include <mivo_midi/RecorderSink.h>

namespace mivo_midi {

RecorderSink::RecorderSink(std::size_t capacity)
    : events_(std::make_unique<RecordedEvent[]>(capacity == 0 ? 1 : capacity))
    , capacity_(capacity == 0 ? 1 : capacity)
{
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
