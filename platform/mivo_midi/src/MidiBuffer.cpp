/*
 * Collects timed MIDI messages, clicks, cues and immediate events, each stamped with a running
 * sequence number, then sorts them into play order. Clear resets the events, the numbering and the
 * playback state.
 */
#include <mivo_midi/MidiBuffer.h>

#include <algorithm>

namespace mivo_midi {

std::uint8_t BufferEvent::OrderOf(std::uint8_t status, std::uint8_t data2)
{
    const std::uint8_t kind = status & 0xF0;
    // A note-off, or a note-on whose velocity is 0, is classed as a release.
    if (kind == 0x80 || (kind == 0x90 && data2 == 0)) {
        return kRelease;
    }
    if (kind == 0x90) {
        return kNoteOn;
    }
    return kControl;
}

MidiBuffer::MidiBuffer(std::size_t capacity)
{
    events_.reserve(capacity);
}

void MidiBuffer::AddMessage(
    unsigned int tick, unsigned short trackId, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    BufferEvent e;
    e.tick = tick;
    e.sequence = nextSequence_++;
    e.trackId = trackId;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.order = BufferEvent::OrderOf(status, data2);
    e.immediate = false;
    events_.push_back(e);
}

void MidiBuffer::AddClick(
    unsigned int tick, unsigned short trackId, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    AddMessage(tick, trackId, status, data1, data2);
    // Marks the event AddMessage just pushed.
    events_.back().click = true;
}

void MidiBuffer::AddCue(unsigned int tick, std::uint32_t cue)
{
    BufferEvent e;
    e.tick = tick;
    e.sequence = nextSequence_++;
    // A cue sorts with note-ons at its tick, and its other fields keep their defaults.
    e.order = BufferEvent::kNoteOn;
    e.cue = cue;
    events_.push_back(e);
}

void MidiBuffer::AddImmediate(
    unsigned short trackId, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint8_t order)
{
    BufferEvent e;
    // The tick of an immediate event is never compared when sorting.
    e.tick = 0;
    e.sequence = nextSequence_++;
    e.trackId = trackId;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.order = order;
    e.immediate = true;
    events_.push_back(e);
}

void MidiBuffer::SortEvents()
{
    // std::sort works in place (introsort); the sequence number makes it stable.
    std::sort(events_.begin(), events_.end(), [](const BufferEvent& a, const BufferEvent& b) {
        // Immediate events come before all timed ones, and among immediates only order and then
        // sequence count. For example, two timed events at tick 10 with equal order and sequences
        // 4 and 7 sort as 4 then 7.
        if (a.immediate != b.immediate) {
            return a.immediate;
        }
        if (!a.immediate && a.tick != b.tick) {
            return a.tick < b.tick;
        }
        if (a.order != b.order) {
            return a.order < b.order;
        }
        return a.sequence < b.sequence;
    });
}

void MidiBuffer::Clear()
{
    events_.clear();
    nextSequence_ = 0;
    tickIndex_ = 0;
    clockNumber_ = 0;
    clocksPerClick_ = 24;
    timeCodeSeconds_ = 0.0;
    nextTimeCodeSeconds_ = 0.0;
    clockTime_ = 0.0;
    isFirst_ = false;
    hasData_ = false;
    isLast_ = false;
    startsSong_ = false;
}

} // namespace mivo_midi
