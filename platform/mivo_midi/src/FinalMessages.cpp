/*
 * Records per channel, from every message a port writes, which notes sounded and whether an
 * all-notes-off and a sustain-off followed them. It then replays that silence as an ordered walk
 * over 2080 positions: two controller slots for each of the 16 channels, then 128 note slots per
 * channel. Wrote keeps the record and Rewind, Peek and Advance walk it. Due decides each position
 * from the current record, so a note written mid-walk drops its channel's remaining messages.
 */
#include "FinalMessages.h"

#include "ControllerNumbers.h"

namespace mivo_midi::detail {

namespace {

constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kControlChange = 0xB0;

// Bit test over two 64-bit words: note 70 reads bit 6 of word 1.
bool Has(const std::array<std::uint64_t, 2>& notes, int note)
{
    return (notes[note / 64] >> (note % 64)) & 1u;
}

} // namespace

void FinalMessages::Wrote(const ShortMessage& message, std::uint64_t xruns)
{
    const std::uint8_t status = message.bytes[0];
    const std::uint8_t kind = status & 0xF0;
    Channel& channel = channels_[status & 0x0F];
    const bool channelMessage = status >= 0x80 && status < 0xF0;
    // Only a sounding note-on counts as a note; velocity 0 falls through as an ordinary message.
    if (channelMessage && kind == kNoteOn && message.size == 3 && message.bytes[2] > 0) {
        if (channel.silent) {
            // Playing again: what the last all-notes-off ended is over.
            channel.silenced = {};
            channel.silent = false;
        }
        // A sustain-off written before this note no longer ends it.
        channel.sustainOff = false;
        const int note = message.bytes[1] & 0x7F;
        channel.struck[note / 64] |= std::uint64_t { 1 } << (note % 64);
        // Any note reopens the window, so the xrun count is taken again at the next message.
        xrunsBeforeSilence_ = kNone;
        return;
    }
    // The first message of any kind after the last note fixes the count, and later ones leave it.
    if (xrunsBeforeSilence_ == kNone) {
        xrunsBeforeSilence_ = xruns;
    }
    if (!channelMessage || kind != kControlChange || message.size != 3) {
        return;
    }
    if (message.bytes[1] == kSustain) {
        // Values 0-63 release the pedal; 64 and up press it and clear the flag.
        channel.sustainOff = message.bytes[2] < 64;
    } else if (message.bytes[1] == kAllNotesOff) {
        // Each all-notes-off moves the notes struck since the last one into silenced; silenced is
        // emptied only when a later note-on ends the silence.
        channel.silenced[0] |= channel.struck[0];
        channel.silenced[1] |= channel.struck[1];
        channel.struck = {};
        channel.silent = true;
    }
}

bool FinalMessages::Any() const
{
    for (const Channel& channel : channels_) {
        if (channel.silent) {
            return true;
        }
    }
    return false;
}

bool FinalMessages::AllSilenced() const
{
    for (const Channel& channel : channels_) {
        // Notes struck since a channel's last all-notes-off, released or not,
        // are of a channel that plays on.
        if (channel.struck[0] != 0 || channel.struck[1] != 0) {
            return false;
        }
    }
    // With nothing struck pending, the result is true only if at least one channel was silenced;
    // channels never played count neither way.
    return Any();
}

namespace {

// Position to channel, step and note: 0-31 the controllers, two per channel;
// from 32 on 128 notes per channel.
struct Place {
    int channel;
    int step;
    int note;
};

Place PlaceOf(int position)
{
    // Position 5 is channel 2, step 1 (all-notes-off); position 162 is channel 1, note 2.
    if (position < 32) {
        return { position / 2, position % 2, 0 };
    }
    return { (position - 32) / 128, 2, (position - 32) % 128 };
}

} // namespace

bool FinalMessages::Due(int position) const
{
    const Place place = PlaceOf(position);
    const Channel& c = channels_[place.channel];
    // A channel still playing contributes nothing, whatever its bits say.
    if (!c.silent) {
        return false;
    }
    switch (place.step) {
    case kSustainOffStep:
        return c.sustainOff;
    case kAllNotesOffStep:
        // All-notes-off is due for every silent channel; sustain-off and the note-offs only when
        // recorded.
        return true;
    default:
        return Has(c.silenced, place.note);
    }
}

void FinalMessages::SkipToDue()
{
    while (position_ < kPositions && !Due(position_)) {
        ++position_;
    }
}

void FinalMessages::Rewind()
{
    // Ends on the first due position, or on kPositions when nothing is due.
    position_ = 0;
    SkipToDue();
}

bool FinalMessages::Peek(ShortMessage& message)
{
    // A note-on written since may have ended its channel's silence: a note-off
    // or all-notes-off after it, on the same frame, would cut it.
    SkipToDue();
    // position_ starts at kPositions, so before the first Rewind Peek finds nothing.
    if (position_ >= kPositions) {
        return false;
    }
    const Place place = PlaceOf(position_);
    const auto channel = static_cast<std::uint8_t>(place.channel);
    if (place.step == kNoteOffsStep) {
        // A note-off with velocity 0 on the place's channel: channel 1, note 2 gives 0x81 0x02
        // 0x00.
        message
            = { { static_cast<std::uint8_t>(kNoteOff | channel), static_cast<std::uint8_t>(place.note), 0 },
                  3 };
    } else {
        const std::uint8_t controller = place.step == kSustainOffStep ? kSustain : kAllNotesOff;
        // Sustain-off and all-notes-off both send value 0 on their controller.
        message = { { static_cast<std::uint8_t>(kControlChange | channel), controller, 0 }, 3 };
    }
    return true;
}

void FinalMessages::Advance()
{
    // Past the end, Advance does nothing.
    if (position_ < kPositions) {
        ++position_;
        SkipToDue();
    }
}

} // namespace mivo_midi::detail
