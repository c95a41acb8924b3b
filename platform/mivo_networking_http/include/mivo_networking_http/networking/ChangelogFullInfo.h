#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivo::networking {

// A changelog version with what it takes to download it: the link (relative to
// the service's base address), the bare file name it is stored under and the
// size and SHA-256 the downloaded file must have.
struct ChangelogFullInfo {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint32_t modified = 0;
    std::string link;
    std::string fileName;
    std::string sha256;
    std::uint64_t size = 0;
};

using ChangelogFullInfoList = std::vector<ChangelogFullInfo>;

} // namespace mivo::networking
