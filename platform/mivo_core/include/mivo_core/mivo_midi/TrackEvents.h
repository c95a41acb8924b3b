#pragma once

#include <mivo_core/mivo_midi/MidiEvent.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace mivo_midi {

// A voice track's events, unpacked, for as long as the handle (or a copy of it)
// lives. Every holder of the same track at the same time shares one vector; when
// the last one lets go the vector is freed and the track keeps only its packed
// form (PackedEvents).
class TrackEvents {
public:
    using Events = std::vector<MidiEvent>;
    using const_iterator = Events::const_iterator;

    TrackEvents() = default;
    explicit TrackEvents(std::shared_ptr<const Events> events)
        : events_(std::move(events))
    {
    }

    const Events& Get() const { return events_ ? *events_ : None(); }
    // Another owner of the same events (null for a track without any).
    const std::shared_ptr<const Events>& Share() const { return events_; }

    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    std::size_t size() const { return Get().size(); }
    bool empty() const { return Get().empty(); }
    const MidiEvent* data() const { return Get().data(); }
    const MidiEvent& operator[](std::size_t index) const { return Get()[index]; }
    const MidiEvent& front() const { return Get().front(); }
    const MidiEvent& back() const { return Get().back(); }

    friend bool operator==(const TrackEvents& a, const Events& b) { return a.Get() == b; }

private:
    static const Events& None();

    std::shared_ptr<const Events> events_;
};

} // namespace mivo_midi
