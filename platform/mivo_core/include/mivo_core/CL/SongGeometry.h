#pragma once

#include <kit/Types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace CL {

// What the editor needs to know of one song of the show, handed to it by the
// player from the show data (CL::Editor::SetSongGeometry). Without it the editor
// cannot check that an edit lies inside its song, and bar and beat lookups fall
// back as their descriptions say.
struct SongGeometry {
    std::uint32_t startTick = 0; // lowest tick an edit may use (the song's minimum start)
    std::uint32_t endTick = 0; // the song's end; an edit may reach it, not pass it
    std::vector<std::uint32_t> barTicks; // tick of every bar's downbeat, ascending
    std::vector<std::uint32_t> beatTicks; // tick of every beat (downbeats included), ascending
    UInt8 defaultAttacca = 0; // the show data's attacca state of the song
    // How the user names each beat of beatTicks, where known (else sentences
    // about positions fall back to ticks): its bar's label ("12", "12A") and its
    // number within the bar.
    std::vector<std::string> beatBarLabels;
    std::vector<int> beatNumbers;
};

} // namespace CL
