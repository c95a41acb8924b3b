#pragma once

#include <mivo_core/mivo_midi/ShowData.h>

#include <string>
#include <vector>

namespace mivo_midi {

// Writes show.json in the form ShowDataReader reads (see docs/show-format.md).
class ShowJsonWriter {
public:
    static std::string ToJson(const ShowInfo& show, const std::vector<SongInfo>& songs);
    // Written to a temporary name beside it and renamed into place; throws
    // kit::IoError when that fails.
    static void WriteFile(const ShowInfo& show, const std::vector<SongInfo>& songs, const std::string& path);
};

} // namespace mivo_midi
