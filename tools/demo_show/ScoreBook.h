#pragma once

#include "ScorePage.h"
#include "SongComposer.h"

#include <vector>

namespace mivo::demo {

// Lays the songs out on numbered pages (a few bars each, pages counted from 1
// across the show in show order) and records in each song's info where its
// pages begin.
class ScoreBook {
public:
    static std::vector<ScorePage> LayOut(
        std::vector<ComposedSong>& songs, const std::string& showName, int barsPerPage);
};

} // namespace mivo::demo
