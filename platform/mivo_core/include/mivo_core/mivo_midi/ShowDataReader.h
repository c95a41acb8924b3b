#pragma once

#include <mivo_core/TL/Timeline.h>
#include <mivo_core/mivo_midi/ShowData.h>

#include <cstdint>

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
    // The show file at `path` ("<folder>/show.json") read and parsed, no MIDI
    // file opened. A read the system fails says so with its reason ("could not
    // be read: Input/output error"), never as damage.
    static std::pair<ShowInfo, std::vector<SongInfo>> ReadShowJson(const std::string& path);
    // show.json's text alone (no MIDI file is opened); `name` is used in messages.
    static std::pair<ShowInfo, std::vector<SongInfo>> ParseShowJson(
        const std::string& json, const std::string& name);
    // Refuses a song that lasts longer than any musical plays at its own tempo:
    // a few bytes of MIDI can hold a delta time or a tempo that makes a song of
    // days, which the player would play and divide into beats. Throws
    // kit::IoError naming `song` (as "Song "1" ("<file>")") when it does.
    static void CheckSongLength(const TL::Timeline& timeline, std::uint32_t endTick,
        std::uint16_t ticksPerQuarter, const std::string& song);
};

} // namespace mivo_midi
