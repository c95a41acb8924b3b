#pragma once

#include "ShortMessage.h"

#include <array>
#include <cstdint>
#include <limits>

namespace mivo_midi::detail {

// What a stop left a receiver to silence it, kept from the messages a port's
// cycles wrote, so that it can be written again when the server reports a lost
// cycle before the port closes: for each channel whose all-notes-off came after
// its last note, its sustain-off (when one came after its last note) and its
// all-notes-off; then for each such channel a note-off for every note struck
// since its all-notes-off before. The controllers come first: a reader late in a
// cycle has been seen to take only the first part of what the cycle wrote. A
// note-off too many silences nothing that sounds; one too few leaves a note
// sounding at a receiver that ignores all-notes-off.
//
// One thread only (the port's process cycle): fixed arrays, never allocates.
class FinalMessages {
public:
    static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

    // A message a cycle wrote to the server; `xruns` is a count of reported
    // xruns none of which can be the loss of that cycle.
    void Wrote(const ShortMessage& message, std::uint64_t xruns);

    // True when some channel was silenced after its last note.
    bool Any() const;
    // True when every channel that played was silenced after its last note
    // (some did): a stop or a pause, not a channel fallen silent mid-song.
    bool AllSilenced() const;
    // The xruns reported before the cycle that wrote the first message after
    // the last note (the stop's first note-off); kNone while notes still come.
    // A later xrun may have lost part of what silenced the receiver.
    std::uint64_t XrunsBeforeSilence() const { return xrunsBeforeSilence_; }
    // The silence was written again, in a cycle none of the first `xruns`
    // xruns can have lost.
    void WrittenAgain(std::uint64_t xruns) { xrunsBeforeSilence_ = xruns; }

    // The messages to write again, in order: Rewind, then Peek and Advance until
    // Peek says there are no more. Writing them again changes nothing kept. A
    // message written between (a note played again while the rest waits for the
    // next cycle) ends what it makes no longer due: Peek skips it.
    void Rewind();
    bool Peek(ShortMessage& message);
    void Advance();

private:
    struct Channel {
        // Bit n: note n was struck since the channel's last all-notes-off.
        std::array<std::uint64_t, 2> struck {};
        // The notes the channel's last all-notes-off ended.
        std::array<std::uint64_t, 2> silenced {};
        bool silent = false; // all-notes-off written after the last note
        bool sustainOff = false; // sustain-off written after the last note
    };
    // Where Peek stands: the controllers of each channel (sustain-off,
    // all-notes-off), then the note-offs of each channel.
    enum Step { kSustainOffStep, kAllNotesOffStep, kNoteOffsStep };
    static constexpr int kPositions = 16 * 2 + 16 * 128;
    bool Due(int position) const;
    void SkipToDue();

    std::array<Channel, 16> channels_ {};
    std::uint64_t xrunsBeforeSilence_ = kNone;
    int position_ = kPositions;
};

} // namespace mivo_midi::detail
