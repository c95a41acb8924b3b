#pragma once

#include <mivo_core/mivo_midi/ShowData.h>

#include <string>
#include <utility>
#include <vector>

namespace mivo_midi {

// Reads a show folder: "show.json" and the songs' MIDI files in its "songs" folder
// (see docs/show-format.md). Every failure throws kit::IoError with a sentence
// naming the file and what is wrong.
class ShowDataReader {
public:
    static constexpr const char* kShowFileName = "show.json";
    static constexpr const char* kSongsFolder = "songs";
    static constexpr int kFormatVersion = 1;

    static ShowData Read(const std::string& showFolder);
    // show.json's text alone (no MIDI file is opened); `name` is used in messages.
    static std::pair<ShowInfo, std::vector<SongInfo>> ParseShowJson(
        const std::string& json, const std::string& name);
};

} // namespace mivo_midi
