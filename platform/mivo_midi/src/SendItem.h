#pragma once

#include <mivo_midi/BufferEvent.h>
#include <mivo_midi/TimeSource.h>

#include <cstdint>

namespace mivo_midi::detail {

// What the preparing thread hands to the sending thread: an event due at `at`,
// the start of a pulse (its tick sounds from `at` on), a silence, or the release
// at `at` of every note sounding (where a refill takes over). Items of an epoch
// older than the output's current one were flushed and are dropped unsent; a
// silence carries the epoch it opens. Pulses are numbered in the order they are
// handed over (`seq`); the events after a pulse belong to it.
struct SendItem {
    enum Kind : std::uint8_t { Event, Pulse, Silence, Release };
    Kind kind = Event;
    BufferEvent event {};
    unsigned int tick = 0;
    std::uint64_t seq = 0;
    TimeSource::Duration::rep at = 0;
    TimeSource::Duration::rep handedOver = 0; // when the preparing thread pushed it
    std::uint64_t epoch = 0;

    TimeSource::TimePoint Time() const { return TimeSource::TimePoint(TimeSource::Duration(at)); }
};

} // namespace mivo_midi::detail
