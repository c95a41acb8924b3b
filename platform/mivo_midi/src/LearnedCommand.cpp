/*
 * Packs a learned command into one int and tells whether an incoming MIDI message matches its
 * status kind, channel and note.
 */
#include <mivo_midi/midi_commands/LearnedCommand.h>

namespace midi_commands {

int LearnedCommand::Pack() const
{
    return (static_cast<int>(commandId) << 16) | (static_cast<int>((status & 0xF0) | (channel & 0x0F)) << 8)
        | static_cast<int>(note & 0x7F);
}

bool LearnedCommand::Matches(const std::vector<unsigned char>& message) const
{
    if (message.size() < 2) {
        return false;
    }
    const unsigned char kind = message[0] & 0xF0;
    if (kind != (status & 0xF0) || (message[0] & 0x0F) != (channel & 0x0F) || message[1] != note) {
        return false;
    }
    // A note-on or control change matches only with a nonzero third byte, so a velocity-0 note-on
    // or value-0 controller does not trigger.
    if (kind == 0x90 || kind == 0xB0) {
        return message.size() >= 3 && message[2] != 0;
    }
    return true;
}

} // namespace midi_commands
