#pragma once

#include <mivo_core/mivo_midi/SongData.h>
#include <mivo_midi/MidiBuffer.h>
#include <mivo_midi/PlayRegion.h>

#include <mivo_core/TL/ClickGrid.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace mivo_midi {

// The click (metronome) of the loaded song. It is made on the song's bars rather
// than read from the song's click track, so that the click regions of the
// changelog can change its resolution, and it is made for the ticks that are
// actually played, so it follows every cut, vamp, repeat, skip and seek.
//
// What sounds:
// - Only a song that has a click track ("Click" on channel 10) clicks. The track
//   gives the click its sound: its first note on a downbeat is the accent, its
//   first note on any other beat the plain click (the General MIDI wood blocks
//   where it has none). The track's own notes are not played.
// - A click region's value is a note value (mivo_core/TL/ClickResolution.h: 4 a quarter, 8
//   an eighth, 6 a dotted quarter, 3 a dotted half): inside the region a click
//   every such note, counted from each bar line, on exactly the ticks where the
//   edit grid puts its positions (TL::NextClickTick). Where regions overlap, the
//   one that starts last rules.
// - Elsewhere the song's own click: the time signature's metronome click (its
//   MIDI clocks per click) where that suits the time signature, else every beat
//   of the lower number (TL::DefaultClickTicks). A region whose value is no note
//   value (0 when the click tool had nothing to offer) changes nothing.
// - The click on a bar line is accented (a pickup's first click is not), all
//   others are plain; channel 10.
// - The level (0 to 1, the song's own level of the click) scales each click's
//   velocity; at level 0 no click sounds. The clicks are marked in the buffer
//   (BufferEvent::click): the output applies the mixer's click volume to them as
//   it sends them.
//
// Threads: Load from whichever thread loads songs and edits (the GUI thread, or
// the output thread when a song runs on into the next one); Enqueue on the output
// thread. The object's own mutex guards its state and is held only briefly;
// Enqueue allocates nothing of its own.
class ClickTrack {
public:
    static constexpr std::uint8_t kChannel = 9; // "channel 10"

    struct Voice {
        std::uint8_t note = 0;
        std::uint8_t velocity = 0;
    };
    static constexpr Voice kDefaultAccent { 76, 120 }; // Hi Wood Block
    static constexpr Voice kDefaultPlain { 77, 100 }; // Low Wood Block

    ClickTrack() = default;
    ClickTrack(const ClickTrack&) = delete;
    ClickTrack& operator=(const ClickTrack&) = delete;

    // The song to click and its click regions (values are note values; a null
    // song: no click). The song must outlive its use here.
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

    // The clicks of one bar in [from, to).
    void EnqueueBarLocked(
        const TL::GridBar& bar, unsigned int from, unsigned int to, double level, MidiBuffer& buffer);
    void SoundLocked(std::uint32_t tick, Voice voice, std::uint32_t length, unsigned int to, double level,
        MidiBuffer& buffer);
    void ReleaseLocked(std::uint32_t tick, MidiBuffer& buffer);

    mutable std::mutex mutex_;
    const SongData* song_ = nullptr;
    std::vector<TL::ClickSpan> spans_;
    unsigned short trackId_ = 0;
    Voice accent_ = kDefaultAccent;
    Voice plain_ = kDefaultPlain;
    Release release_;
    bool followValid_ = false;
    unsigned int followTick_ = 0; // where the last span ended
};

} // namespace mivo_midi
