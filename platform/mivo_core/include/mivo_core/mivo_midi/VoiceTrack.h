#pragma once

#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_core/mivo_midi/PackedEvents.h>
#include <mivo_core/mivo_midi/TrackEvents.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mivo_midi {

// One track of a song's MIDI file: its index in the file is its id, its name comes
// from the track-name event, its default program from its first program change.
// Events are in tick order; on one tick the note-offs come first, everything else
// keeps the file's order (so a program change still precedes the notes it colours).
// The events never change once made, so copies share them (songs that play the
// same MIDI file hold it once). They are kept packed (PackedEvents) and unpacked
// for as long as someone holds what GetEvents() returns: a show holds every
// song, but only the songs being played need their events at hand.
class VoiceTrack {
public:
    static constexpr std::uint8_t kDrumChannel = 9; // "channel 10"

    VoiceTrack() = default;
    VoiceTrack(unsigned short trackId, std::string name, std::vector<MidiEvent> events);

    unsigned short GetTrackId() const { return trackId_; }
    const std::string& GetTrackName() const { return name_; }

    // Program of the first program change; 0 (Acoustic Grand Piano) when the
    // track has none.
    unsigned char GetDefaultProgramChange() const { return defaultProgram_; }
    bool HasProgramChange() const { return hasProgramChange_; }

    // 0-based channel of the track's first event (9 is "channel 10"); 0 for a
    // track without events. A track may still use other channels further on.
    std::uint8_t GetMidiChannel() const { return channel_; }

    // The events, unpacked while the returned handle (or a copy) lives. Safe from
    // any thread; callers at the same time share one unpacked copy.
    TrackEvents GetEvents() const;
    std::size_t GetEventCount() const { return events_ ? events_->Count() : 0; }
    // Whether the events are unpacked right now (someone holds them).
    bool AreEventsUnpacked() const { return events_ && events_->IsUnpacked(); }

    // The events of the half-open tick range [from, to), as an index range into
    // GetEvents(): first index at or after `from`, first index at or after `to`.
    std::pair<std::size_t, std::size_t> GetEventRange(std::uint32_t from, std::uint32_t to) const;

    // "Click" on channel 10: the track the metronome plays from.
    bool IsClickTrack() const;

private:
    unsigned short trackId_ = 0;
    std::string name_;
    std::shared_ptr<const PackedEvents> events_;
    unsigned char defaultProgram_ = 0;
    bool hasProgramChange_ = false;
    std::uint8_t channel_ = 0;
};

} // namespace mivo_midi
