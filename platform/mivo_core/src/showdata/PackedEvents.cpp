/*
 * Stores a track's events compactly and decodes them on demand. Events that pass CanPack are
 * stored as delta times, data bytes and a status byte only when it changes. Other event lists are
 * kept as they are, in a shared copy. Unpack hands out a decoded vector through a weak_ptr cache
 * guarded by mutex_. Callers sharing the result decode once, and the memory is freed when the last
 * of them lets go.
 */
#include <mivo_core/mivo_midi/PackedEvents.h>

#include "VariableLength.h"

namespace mivo_midi {

using detail::PutVariableLength;

PackedEvents::PackedEvents(const Events& events)
    : count_(events.size())
{
    if (CanPack(events)) {
        Pack(events);
    } else {
        kept_ = std::make_shared<const Events>(events);
    }
}

// The rules make the packed form decodable and lossless. Ticks must not decrease, because deltas
// are unsigned. Data must stay below 0x80, so Decode can tell data from status by the top bit. A
// two-byte event must have data2 0, because that byte is not stored and decodes as 0.
bool PackedEvents::CanPack(const Events& events)
{
    std::uint32_t tick = 0;
    for (const MidiEvent& e : events) {
        const bool twoBytes = e.Size() == 2;
        if (e.tick < tick || e.status < 0x80 || e.status >= 0xF0 || e.data1 >= 0x80 || e.data2 >= 0x80
            || (twoBytes && e.data2 != 0)) {
            return false;
        }
        tick = e.tick;
    }
    return true;
}

void PackedEvents::Pack(const Events& events)
{
    // Most events take a byte of delta time and two of data, and about half
    // repeat the status before them.
    bytes_.reserve(events.size() * 4);
    std::uint32_t tick = 0;
    std::uint8_t status = 0;
    for (const MidiEvent& e : events) {
        // Each event is written as a delta time, then the status only if it changes, then the
        // data.
        PutVariableLength(bytes_, e.tick - tick);
        tick = e.tick;
        if (e.status != status) {
            status = e.status;
            bytes_.push_back(status);
        }
        bytes_.push_back(e.data1);
        if (e.Size() == 3) {
            bytes_.push_back(e.data2);
        }
    }
    // Packed tracks live as long as the show, so spare capacity is returned.
    bytes_.shrink_to_fit();
}

std::shared_ptr<const PackedEvents::Events> PackedEvents::Decode() const
{
    auto events = std::make_shared<Events>();
    events->reserve(count_);
    const std::uint8_t* in = bytes_.data();
    std::uint32_t tick = 0;
    std::uint8_t status = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        std::uint32_t delta = 0;
        std::uint8_t b = 0;
        do {
            b = *in++;
            delta = (delta << 7) | (b & 0x7Fu);
        } while (b & 0x80u);
        tick += delta;
        // A top bit marks a new status; otherwise this byte is data under the previous status.
        if (*in & 0x80u) {
            status = *in++;
        }
        MidiEvent e { tick, status, *in++, 0 };
        if (e.Size() == 3) {
            e.data2 = *in++;
        }
        events->push_back(e);
    }
    return events;
}

TrackEvents PackedEvents::Unpack() const
{
    // For an empty packed track, kept_ is null, so the result wraps a null pointer.
    if (kept_ || count_ == 0) {
        return TrackEvents(kept_);
    }
    std::lock_guard lock(mutex_);
    // Reuses the vector while any caller still holds it; once all have released it, the next call
    // decodes again.
    std::shared_ptr<const Events> events = unpacked_.lock();
    if (!events) {
        events = Decode();
        unpacked_ = events;
    }
    return TrackEvents(std::move(events));
}

bool PackedEvents::IsUnpacked() const
{
    // A kept list counts as always unpacked.
    if (kept_) {
        return true;
    }
    std::lock_guard lock(mutex_);
    return !unpacked_.expired();
}

} // namespace mivo_midi
