#pragma once

#include <mivo_core/mivo_midi/SongData.h>
#include <mivo_midi/MidiBuffer.h>
#include <mivo_midi/TrackMutes.h>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace mivo_midi {

// The events of one song's tracks in play order, with a read position that the
// show control moves clock by clock. Each enqueue puts the events from the read
// position up to a tick into a buffer and moves the read position there.
//
// The stream keeps what it has made sound: every note it started is released
// with the pitch it was started with, so a jump, seek, mute or change of
// transposition never leaves a note hanging. Transposition never applies to the
// drum channel (channel 10). After a seek or jump the programs and controllers
// leading up to the new position are sent again before its notes. The song's
// click track is not played: the show control makes the click (ClickTrack).
//
// The stream holds its song's events (unpacked) only between Load() and
// ReleaseEvents(): a show has a stream for every song, but only the songs being
// played need their events at hand. An enqueue or seek on a stream without its
// events loads them first, so releasing them never changes what is played.
//
// Thread safety: every operation takes the stream's own lock (the fill runs on
// the output thread while the GUI thread seeks, mutes or changes programs).
class MidiStream {
public:
    static constexpr std::uint8_t kDrumChannel = 9;

    // The song and the mutes must outlive the stream.
    MidiStream(const SongData& song, const TrackMutes& mutes);
    MidiStream(const MidiStream&) = delete;
    MidiStream& operator=(const MidiStream&) = delete;

    // Takes the song's events and puts them in play order, where they were not
    // at hand already; the read position stays.
    void Load();
    // Lets go of the events (what sounds and the read position stay); the next
    // Load() or enqueue takes them again.
    void ReleaseEvents();
    bool HasEvents() const;

    // First buffer after priming: releases what sounds, sends the instrument
    // state at the read position, then the events up to `toTick`.
    void EnqueueInitialEvents(unsigned int toTick, signed char transposition, MidiBuffer& buffer);
    // The events up to `toTick`; with `transpositionChanged` the sounding notes
    // are released first (they were started in the old key).
    void EnqueueEvents(
        unsigned int toTick, signed char transposition, MidiBuffer& buffer, bool transpositionChanged);
    // As EnqueueEvents across a change: when the two transpositions differ the
    // sounding notes are released; after a jump (`jumped`) they are released and
    // the instrument state of the jump target is sent. Events go out in `first`.
    void EnqueueEventsWithPersistence(
        unsigned int toTick, signed char first, signed char second, MidiBuffer& buffer, bool jumped);
    // First buffer of a song entered attacca: its instrument state, then its events.
    void EnqueueAttacca(unsigned int toTick, signed char transposition, MidiBuffer& buffer);
    // Releases every note the stream has sounding (at the start of the buffer).
    void AllNotesOff(signed char transposition, MidiBuffer& buffer);

    // Moves the read position to `tick`; the next enqueue releases what sounds and
    // sends the instrument state there first.
    void Seek(unsigned int tick);
    unsigned int GetTickIndex() const;

    // Program changes of the song apply again (user programs are dropped); the
    // song's programs at the read position are sent with the next enqueue.
    void FollowMidiProgramChanges();
    // The user's program replaces the song's program changes on that track.
    void SetUserProgramChange(unsigned short trackId, unsigned char program);
    // Replaces all user programs: listed tracks get theirs, the others follow the song.
    void SetUserProgramChanges(const std::map<unsigned short, unsigned char>& programs);
    // The next enqueue releases the sounding notes of muted tracks. (Every enqueue
    // also does so by itself after the mutes changed.)
    void SendAllNotesOffForMutedTracks();

    // Names of the song's voice tracks by id (the click track is no voice).
    std::map<unsigned short, std::string> GetTrackNamesByTrackId() const;

    const SongData& GetSong() const { return song_; }
    unsigned int GetEndTick() const { return song_.GetEndTick(); }
    std::size_t GetEventCount() const;

private:
    struct StreamEvent {
        std::uint32_t tick;
        std::uint16_t trackId;
        std::uint8_t status;
        std::uint8_t data1;
        std::uint8_t data2;
    };
    // One voice track's events, unpacked and shared with whoever else holds
    // them (the stream keeps no copy of its own).
    struct Run {
        const MidiEvent* events = nullptr;
        std::size_t size = 0;
        std::uint16_t trackId = 0;
        TrackEvents held;
    };
    struct Sounding {
        std::int16_t outNote = -1; // the pitch that went out, -1 when silent
        std::uint16_t trackId = 0;
    };
    struct ChannelState {
        std::int16_t program = -1;
        std::int16_t cc[128];
        std::int32_t pitchBend = -1;
        std::int16_t pressure = -1;
        std::uint16_t trackId = 0;
        bool used = false;
    };

    void LoadLocked();
    // Every run's cursor at the first event at or after `positionTick_`.
    void PlaceCursorsLocked();
    void PrepareLocked(MidiBuffer& buffer);
    void EnqueueUpToLocked(unsigned int toTick, int transposition, MidiBuffer& buffer);
    void HandleEventLocked(const StreamEvent& e, int transposition, MidiBuffer& buffer);
    // Event `index` of run `run`, as the stream plays it.
    StreamEvent EventOf(std::size_t run, std::size_t index) const;
    std::size_t RunAt(std::size_t position) const
    {
        return wideOrder_.empty() ? order_[position] : wideOrder_[position];
    }
    void ReleaseAllLocked(MidiBuffer& buffer);
    void ReleaseMutedLocked(MidiBuffer& buffer);
    void ChaseLocked(MidiBuffer& buffer, bool programsOnly);
    int ProgramForLocked(unsigned short trackId, int songProgram) const;

    const SongData& song_;
    const TrackMutes& mutes_;
    // Play order without copying the song's events: the run each event comes
    // from, position by position, in a byte while a song has at most 256 voice
    // tracks (a show of forty songs of thirty tracks would otherwise hold every
    // event twice). Each run's events follow in its own order, so `cursors_`
    // (the next event of each run at `readIndex_`) find them.
    // All of these are empty while the events are released.
    std::vector<Run> runs_;
    std::vector<std::uint8_t> order_;
    std::vector<std::uint16_t> wideOrder_; // instead, for more tracks
    std::size_t eventCount_ = 0;
    std::vector<std::size_t> cursors_;
    std::vector<std::size_t> chaseCursors_; // sized once: the chase never allocates
    bool loaded_ = false;

    mutable std::mutex mutex_;
    std::size_t readIndex_ = 0;
    unsigned int positionTick_ = 0;
    std::array<std::array<Sounding, 128>, 16> sounding_ {};
    int soundingCount_ = 0;
    bool needsRelease_ = false;
    bool needsChase_ = false;
    bool needsProgramChase_ = false;
    bool releaseMuted_ = false;
    std::uint64_t mutesVersionSeen_ = 0;
    std::map<unsigned short, unsigned char> userPrograms_;
    std::array<ChannelState, 16> chase_ {};
};

} // namespace mivo_midi
