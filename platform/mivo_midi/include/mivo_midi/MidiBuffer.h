#pragma once

#include <mivo_midi/BufferEvent.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mivo_midi {

// The MIDI events of one MIDI clock of a song, filled by the show control for the
// output thread: the events of the ticks [GetTickIndex(), next buffer's tick),
// plus what the clock and the GUI need to know about that clock.
//
// Buffers are owned by the output and reused: Clear keeps the storage, so a
// buffer that has once held a dense clock fills again without allocating.
class MidiBuffer {
public:
    static constexpr std::size_t kDefaultCapacity = 1024;

    explicit MidiBuffer(std::size_t capacity = kDefaultCapacity);

    // The first buffer after the output was primed (or stopped): the stream sends
    // the instrument state (programs, controllers) before the notes.
    bool GetIsFirstBuffer() const { return isFirst_; }
    void SetIsFirstBuffer(bool first) { isFirst_ = first; }

    // The fill put something into the buffer (possibly no events: a silent clock
    // still has data). A buffer without data is not played.
    bool GetHasData() const { return hasData_; }
    void SetHasData(bool hasData) { hasData_ = hasData; }

    // A song begins with this buffer while playing on from the one before (an
    // attacca): the output never refills back across it.
    bool GetStartsSong() const { return startsSong_; }
    void SetStartsSong(bool starts) { startsSong_ = starts; }
    // The song ends with this buffer; the output stops when it reaches it.
    bool GetIsLastBuffer() const { return isLast_; }
    void SetIsLastBuffer(bool last) { isLast_ = last; }

    // The tick the buffer starts at.
    unsigned int GetTickIndex() const { return tickIndex_; }
    void SetTickIndex(unsigned int tick) { tickIndex_ = tick; }

    // MIDI clocks since the downbeat of the bar, and clocks per metronome click.
    int GetClockNumber() const { return clockNumber_; }
    void SetClockNumber(int number) { clockNumber_ = number; }
    int GetClocksPerClick() const { return clocksPerClick_; }
    void SetClocksPerClick(int clocks) { clocksPerClick_ = clocks; }

    // Song time of this buffer's start and of the next buffer's, in seconds.
    double GetTimeCodeSeconds() const { return timeCodeSeconds_; }
    void SetTimeCodeSeconds(double seconds) { timeCodeSeconds_ = seconds; }
    double GetNextTimeCodeSeconds() const { return nextTimeCodeSeconds_; }
    void SetNextTimeCodeSeconds(double seconds) { nextTimeCodeSeconds_ = seconds; }

    // Adds a message due at `tick`. `order` defaults to the message's own class.
    void AddMessage(unsigned int tick, unsigned short trackId, std::uint8_t status, std::uint8_t data1,
        std::uint8_t data2);
    // As AddMessage, for a message of the click (BufferEvent::click).
    void AddClick(unsigned int tick, unsigned short trackId, std::uint8_t status, std::uint8_t data1,
        std::uint8_t data2);
    // Adds a cue (its id, not 0) told when `tick` sounds, after the notes of that tick.
    void AddCue(unsigned int tick, std::uint32_t cue);
    // Adds a message sent at the very start of the buffer, before the timed ones.
    void AddImmediate(unsigned short trackId, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
        std::uint8_t order);

    const std::vector<BufferEvent>& GetEvents() const { return events_; }
    std::size_t GetEventCount() const { return events_.size(); }

    // Puts the events into sending order: immediate ones first, then by tick;
    // on one tick releases, then controllers and programs, then notes; ties keep
    // the order they were added in. Sorts in place without allocating.
    void SortEvents();

    // Empties the buffer for the next fill, keeping its storage.
    void Clear();

    // Seconds per MIDI clock with which the output plays this buffer (engine use).
    double GetClockTime() const { return clockTime_; }
    void SetClockTime(double seconds) { clockTime_ = seconds; }

private:
    std::vector<BufferEvent> events_;
    std::uint32_t nextSequence_ = 0;
    unsigned int tickIndex_ = 0;
    int clockNumber_ = 0;
    int clocksPerClick_ = 24;
    double timeCodeSeconds_ = 0.0;
    double nextTimeCodeSeconds_ = 0.0;
    double clockTime_ = 0.0;
    bool isFirst_ = false;
    bool hasData_ = false;
    bool isLast_ = false;
    bool startsSong_ = false;
};

} // namespace mivo_midi
