#pragma once

#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_core/mivo_midi/TrackEvents.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace mivo_midi {

// A track's events as a show holds them while nobody plays them: delta times and
// running status as in a MIDI file, a few bytes an event instead of eight. Only
// the songs being played (and what a query looks at) need them unpacked.
//
// Unpack() hands out the unpacked events; while any of them is held, every
// caller gets the same vector, so the events are unpacked once however many
// streams, queries or threads use them. Thread-safe.
class PackedEvents {
public:
    using Events = std::vector<MidiEvent>;

    // `events` in tick order. Events that a MIDI file could not hold (a data
    // byte above 127, a second data byte on a two-byte message) or ticks out of
    // order are kept unpacked instead, so nothing is ever changed by packing.
    explicit PackedEvents(const Events& events);
    PackedEvents(const PackedEvents&) = delete;
    PackedEvents& operator=(const PackedEvents&) = delete;

    std::size_t Count() const { return count_; }
    // Bytes the packed form takes (0 when the events are kept unpacked).
    std::size_t PackedBytes() const { return bytes_.size(); }

    TrackEvents Unpack() const;
    // Whether some holder has the events unpacked right now.
    bool IsUnpacked() const;

private:
    static bool CanPack(const Events& events);
    void Pack(const Events& events);
    std::shared_ptr<const Events> Decode() const;

    std::vector<std::uint8_t> bytes_;
    std::size_t count_ = 0;
    std::shared_ptr<const Events> kept_; // events that could not be packed

    mutable std::mutex mutex_;
    mutable std::weak_ptr<const Events> unpacked_;
};

} // namespace mivo_midi
