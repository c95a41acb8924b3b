#pragma once

#include <map>
#include <string>

namespace midi_commands {

// The remote commands the player offers for binding to MIDI messages.
enum CommandId : unsigned char {
    Play = 0,
    Pause = 1,
    Continue = 2,
    Stop = 3,
    NextSong = 4,
    PreviousSong = 5,
    NextMarker = 6,
    PreviousMarker = 7,
    ConductBeat = 8,
};

// Command id to the name the MIDI manager shows.
std::map<unsigned char, std::string> StandardCommandNames();

} // namespace midi_commands
