#pragma once

#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_midi/MidiStream.h>
#include <mivo_midi/TrackMutes.h>

#include <kit/NumericStringCompare.h>
#include <kit/ptr_map.h>

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace mivo_midi {

// One MidiStream per song of a show, and the track mutes they share (they hold
// until changed). A mute here keeps a track's notes out of what the streams
// prepare; the player mutes in the output instead (MidiOutput::SetTrackMuted),
// where a mute is heard at once and an unmute from the track's next note.
//
// Only the streams of the songs asked for last hold their events: the song being
// played and the one an attacca runs into (or the one before). Asking for a song
// loads its stream's events and lets go of those of a third song asked for
// earlier. Thread-safe.
class MidiStreamCollection {
public:
    // How many of the songs asked for last keep their events at hand.
    static constexpr std::size_t kLoadedStreams = 2;

    // The show must outlive the collection.
    explicit MidiStreamCollection(const ShowData& show);
    MidiStreamCollection(const MidiStreamCollection&) = delete;
    MidiStreamCollection& operator=(const MidiStreamCollection&) = delete;

    // The song's stream with its events at hand. Throws std::out_of_range when
    // the show has no such song.
    MidiStream& GetMidiStream(const std::string& songNumber);
    bool HasMidiStream(const std::string& songNumber) const;

    void MuteTrack(unsigned short trackId);
    void UnmuteTrack(unsigned short trackId);
    // Listed tracks get their flag; the others are unmuted.
    void SetMutedTracks(const std::map<unsigned short, bool>& muted);
    bool IsTrackMuted(unsigned short trackId) const;

    const TrackMutes& GetMutes() const { return mutes_; }

private:
    TrackMutes mutes_;
    kit::ptr_map<std::string, MidiStream, kit::NumericStringCompare> streams_;
    std::mutex mutex_; // guards `loaded_`
    std::deque<MidiStream*> loaded_; // the streams asked for last, the latest first
};

} // namespace mivo_midi
