#pragma once

#include <string>

namespace mivo {

// What the error log reports of one mounted volume. Texts are in the local 8-bit
// encoding, ready to be written.
struct MountedVolume {
    std::string name;
    std::string rootPath;
    std::string fileSystemType;
    double bytesAvailable = 0.0;
    double bytesTotal = 0.0;
    bool valid = false;
    bool ready = false;
};

} // namespace mivo
