#pragma once

#include <mivo_core/mivo_midi/SongData.h>

#include <kit/NumericStringCompare.h>
#include <kit/ptr_map.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mivo_midi {

// What show.json says of the show as a whole.
struct ShowInfo {
    int formatVersion = 1;
    std::string showId;
    std::string showName;
    std::string accountHolder;
    std::string accountId;
    std::uint16_t ticksPerQuarterNote = 480;
    std::string scoreFile; // bare file name in the show folder ("<name>.score")
    std::string keyFile = "show.key"; // bare file name in the show folder
    std::string webServiceBase; // may be empty
};

// A show: its songs by song number in numeric order ("1" < "2" < "2A" < "10").
// Read by ShowDataReader; not changed afterwards.
class ShowData {
public:
    using SongMap = kit::ptr_map<std::string, SongData, kit::NumericStringCompare>;

    ShowData() = default;
    ShowData(ShowInfo info, std::vector<SongData> songs);

    const ShowInfo& GetInfo() const { return info_; }
    std::uint16_t GetTicksPerQuarterNote() const { return info_.ticksPerQuarterNote; }

    const SongMap& GetSongs() const { return songs_; }
    std::vector<std::string> GetSongNumbers() const;
    bool HasSong(const std::string& number) const { return songs_.contains(number); }
    // Null when the show has no such song.
    const SongData* FindSong(const std::string& number) const { return songs_.get(number); }
    // Throws std::out_of_range when the show has no such song.
    const SongData& GetSong(const std::string& number) const { return songs_.at(number); }

    // The song after / before a song in show order; empty at the ends.
    std::optional<std::string> GetNextSongNumber(const std::string& number) const;
    std::optional<std::string> GetPreviousSongNumber(const std::string& number) const;

    // The song and tick where score page `page` begins: the page itself when some
    // song lists it, else the nearest listed page below it; empty when no page at or
    // below it is listed.
    std::optional<std::pair<std::string, std::uint32_t>> LookupPage(unsigned int page) const;

private:
    ShowInfo info_;
    SongMap songs_;
};

} // namespace mivo_midi
