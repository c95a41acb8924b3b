/*
 * Maps each standard command id to its readable name; a fresh map is built on every call, so a
 * caller may keep or change its copy freely.
 */
#include <mivo_midi/midi_commands/CommandIds.h>

namespace midi_commands {

std::map<unsigned char, std::string> StandardCommandNames()
{
    return {
        { Play, "Play" },
        { Pause, "Pause" },
        { Continue, "Continue" },
        { Stop, "Stop" },
        { NextSong, "Next Song" },
        { PreviousSong, "Previous Song" },
        { NextMarker, "Next Marker" },
        { PreviousMarker, "Previous Marker" },
        { ConductBeat, "Conduct Beat" },
    };
}

} // namespace midi_commands
