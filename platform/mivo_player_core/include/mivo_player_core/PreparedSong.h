#pragma once

#include <mivo_player_core/FlowPlan.h>

#include <mivo_core/mivo_midi/SongData.h>

#include <cstdint>
#include <optional>
#include <string>

// The song an attacca runs into, read from the changelog ahead of the song's
// end so that the boundary itself reads nothing: which song follows `after`
// (none: the show ends there) and what its log makes of it. It holds while the
// active changelog's generation is the one it was read under.
struct PreparedSong {
    std::string after;
    std::uint64_t changeLogGeneration = 0;
    std::optional<std::string> number;
    // Null when the show has no such song (its load then fails as ever).
    const mivo_midi::SongData* song = nullptr;
    FlowPlan plan;
    bool attacca = false;
};
