#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mivo::demo {

// The plain content of a score package: 16 header bytes (read past, never
// interpreted, by the program), then a tar archive of the page images.
class ScoreArchive {
public:
    static constexpr char kHeader[17] = "MIVO-SCORE-V0001";

    // Entries in the given order, as regular files with fixed owner, mode and
    // time so the same pages always give the same bytes. Throws std::runtime_error
    // when libarchive fails.
    static std::vector<unsigned char> Pack(
        const std::vector<std::pair<std::string, std::vector<unsigned char>>>& entries);
};

} // namespace mivo::demo
