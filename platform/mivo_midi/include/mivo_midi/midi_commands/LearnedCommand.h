#pragma once

#include <cstdint>
#include <vector>

namespace midi_commands {

// The MIDI message a remote command is bound to: its status (without the
// channel: 0x90 note on, 0xB0 control change, 0xC0 program change), its channel
// (0-15) and its note (or controller or program number).
struct LearnedCommand {
    unsigned char commandId = 0;
    unsigned char status = 0;
    unsigned char channel = 0;
    unsigned char note = 0;

    // The form the GUI's learned-command notification carries: command id in bits
    // 16-23, status and channel in bits 8-15, note in bits 0-7.
    int Pack() const;
    // The message presses this command: same status, channel and note, and a
    // note-on or controller value above zero (a release does not count again).
    bool Matches(const std::vector<unsigned char>& message) const;

    friend bool operator==(const LearnedCommand&, const LearnedCommand&) = default;
};

} // namespace midi_commands
