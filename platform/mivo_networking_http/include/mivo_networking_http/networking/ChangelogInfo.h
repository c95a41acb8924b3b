#pragma once

#include <cstdint>
#include <vector>

namespace mivo::networking {

// One changelog version kept by the web service.
struct ChangelogInfo {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint32_t modified = 0; // seconds since 1970-01-01 UTC
};

using ChangelogInfoList = std::vector<ChangelogInfo>;

} // namespace mivo::networking
