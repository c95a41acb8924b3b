#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivo::networking {

// One file of a show as the web service lists it. The name is the service's
// choice: it is used only after ShowFileName::IsAcceptable said yes.
struct FileInfo {
    std::string name;
    std::string kind; // "SHOW", "SONG", "SCORE", "KEY", "ART" or "LOG"
    std::string version; // "major.minor"
    std::uint64_t size = 0;
    std::string sha256; // lower-case hex; empty when the service gives none
};

using FileInfoList = std::vector<FileInfo>;

} // namespace mivo::networking
