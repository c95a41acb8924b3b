/*
 * Builds channel MidiEvents from plain ints. Status merges the message kind with the channel's low
 * four bits. Data clamps every data byte into 0–127. An out-of-range note or channel therefore
 * never produces an invalid byte.
 */
#include <mivo_core/mivo_midi/MidiEvent.h>

#include <algorithm>

namespace mivo_midi {
namespace {

std::uint8_t Status(std::uint8_t kind, int channel)
{
    // Only the low nibble of the channel is kept: channel 17 becomes 1.
    return static_cast<std::uint8_t>(kind | (channel & 0x0F));
}

std::uint8_t Data(int value)
{
    // Clamps rather than masks, so a velocity of 200 becomes 127.
    return static_cast<std::uint8_t>(std::clamp(value, 0, 127));
}

} // namespace

MidiEvent MidiEvent::NoteOn(std::uint32_t tick, int channel, int note, int velocity)
{
    return { tick, Status(kNoteOn, channel), Data(note), Data(velocity) };
}

MidiEvent MidiEvent::NoteOff(std::uint32_t tick, int channel, int note, int velocity)
{
    return { tick, Status(kNoteOff, channel), Data(note), Data(velocity) };
}

MidiEvent MidiEvent::ControlChange(std::uint32_t tick, int channel, int controller, int value)
{
    return { tick, Status(kControlChange, channel), Data(controller), Data(value) };
}

MidiEvent MidiEvent::ProgramChange(std::uint32_t tick, int channel, int program)
{
    // A program change has one data byte, so data2 stays 0.
    return { tick, Status(kProgramChange, channel), Data(program), 0 };
}

MidiEvent MidiEvent::PitchBend(std::uint32_t tick, int channel, int value)
{
    // Shifts the signed bend into 0–16383 and splits it into a low then a high 7-bit byte. For
    // example, 0 gives raw 8192, sent as 0x00, 0x40, and -8192 gives 0x00, 0x00.
    const int raw = std::clamp(value, -8192, 8191) + 8192;
    return { tick, Status(kPitchBend, channel), static_cast<std::uint8_t>(raw & 0x7F),
        static_cast<std::uint8_t>((raw >> 7) & 0x7F) };
}

} // namespace mivo_midi
