#pragma once

#include <mivo_midi/MidiBuffer.h>
#include <mivo_midi/PlayRegion.h>
#include <mivo_midi/SongData.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace mivo_midi {

// The click (metronome) of the loaded song. It is made on the song's beat grid
// rather than read from the song's click track, so that the click regions of the
// changelog can change its resolution, and it is made for the ticks that are
// actually played, so it follows every cut, vamp, repeat, skip and seek.
//
// What sounds:
// - Only a song that has a click track ("Click" on channel 10) clicks. The track
//   gives the click its sound: its first note on a downbeat is the accent, its
//   first note on any other beat the plain click (the General MIDI wood blocks
//   where it has none). The track's own notes are not played.
// - One click on every beat of the bar-and-beat grid, i.e. on the meter's beat
//   (quarters in 4/4 and 3/4, eighths in 6/8), on channel 10; the downbeat of
//   each bar is accented.
// - A click region's value n is the number of evenly spaced clicks per beat for
//   every beat that starts inside the region: 1 every beat, 2 halves of the beat
//   (eighths in 4/4, sixteenths in 6/8), 3 triplets, 4 quarters of the beat, and
//   so on up to kMaxClicksPerBeat. A value below 1 counts as 1 (the click tool
//   sends 0 when it has nothing to offer). A beat's subdivisions stop at the end
//   of its region; where regions overlap, the one that starts last counts.
//   Outside every region the click is on the beat.
// - The level (0 to 1, the mixer's click volume) scales each click's velocity;
//   at level 0 no click sounds.
//
// Threads: Load from whichever thread loads songs and edits (the GUI thread, or
// the output thread when a song runs on into the next one); Enqueue on the output
// thread. The object's own mutex guards its state and is held only briefly;
// Enqueue allocates nothing of its own.
class ClickTrack {
public:
    static constexpr std::uint8_t kChannel = 9; // "channel 10"
    static constexpr int kMaxClicksPerBeat = 32;

    struct Voice {
        std::uint8_t note = 0;
        std::uint8_t velocity = 0;
    };
    static constexpr Voice kDefaultAccent { 76, 120 }; // Hi Wood Block
    static constexpr Voice kDefaultPlain { 77, 100 }; // Low Wood Block

    ClickTrack() = default;
    ClickTrack(const ClickTrack&) = delete;
    ClickTrack& operator=(const ClickTrack&) = delete;

    // The song to click and its click regions (a null song: no click). The song
    // must outlive its use here.
    void Load(const SongData* song, std::vector<ClickRegion> regions);
    // True when the loaded song clicks.
    bool HasClick() const;
    Voice GetAccent() const;
    Voice GetPlain() const;

    // Adds the clicks due in the ticks [from, to) to `buffer` at `level`. When the
    // span does not continue the last one (a jump, seek or another song), the
    // click still sounding is released at `from` first.
    void Enqueue(unsigned int from, unsigned int to, double level, MidiBuffer& buffer);

private:
    struct Release {
        bool pending = false;
        std::uint32_t tick = 0;
        std::uint8_t note = 0;
        unsigned short trackId = 0;
    };

    // Clicks per beat for the beat at `tick`, and the tick its subdivisions stop at.
    std::pair<int, std::uint64_t> ResolutionAtLocked(unsigned int tick) const;
    std::uint32_t BeatLengthLocked(std::size_t beat) const;
    void SoundLocked(std::uint32_t tick, Voice voice, std::uint32_t length, unsigned int to, double level,
        MidiBuffer& buffer);
    void ReleaseLocked(std::uint32_t tick, MidiBuffer& buffer);

    mutable std::mutex mutex_;
    const SongData* song_ = nullptr;
    std::vector<ClickRegion> regions_;
    unsigned short trackId_ = 0;
    Voice accent_ = kDefaultAccent;
    Voice plain_ = kDefaultPlain;
    Release release_;
    bool followValid_ = false;
    unsigned int followTick_ = 0; // where the last span ended
};

} // namespace mivo_midi
