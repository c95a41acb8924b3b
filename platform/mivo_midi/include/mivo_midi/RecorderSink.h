#pragma once

#include <mivo_midi/MidiSink.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace mivo_midi {

// One message as the recorder kept it.
struct RecordedEvent {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t size = 0;
    std::uint16_t trackId = 0;
    TimeSource::TimePoint scheduled {};
    TimeSource::TimePoint actual {};

    std::uint8_t Kind() const { return static_cast<std::uint8_t>(status & 0xF0); }
    std::uint8_t Channel() const { return static_cast<std::uint8_t>(status & 0x0F); }
    bool IsNoteOn() const { return Kind() == 0x90 && data2 != 0; }
    bool IsNoteOff() const { return Kind() == 0x80 || (Kind() == 0x90 && data2 == 0); }
};

// Keeps every message in memory with its scheduled and actual time (tests and
// benchmarks, and the output of a machine without any audio device). Storage is
// allocated once; messages past the capacity are counted and dropped. Any thread
// may read what has been recorded while the output thread records.
class RecorderSink final : public MidiSink {
public:
    static constexpr std::size_t kDefaultCapacity = 1u << 18;

    explicit RecorderSink(std::size_t capacity = kDefaultCapacity);

    void Send(const SinkMessage& message) override;
    std::string GetManufacturer() const override { return "Bellwyn2"; }
    std::string GetSubType() const override { return "Recorder"; }

    // A copy of what has been recorded so far, oldest first.
    std::vector<RecordedEvent> GetEvents() const;
    std::size_t GetCount() const { return count_.load(std::memory_order_acquire); }
    std::size_t GetDropped() const { return dropped_.load(std::memory_order_relaxed); }
    // Forgets what was recorded. Only while the output records nothing.
    void Clear();

private:
    struct FreeStorage {
        void operator()(RecordedEvent* events) const noexcept;
    };

    std::unique_ptr<RecordedEvent[], FreeStorage> events_;
    std::size_t capacity_;
    std::atomic<std::size_t> count_ { 0 };
    std::atomic<std::size_t> dropped_ { 0 };
};

} // namespace mivo_midi
