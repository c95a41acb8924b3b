#pragma once

#include <string>

namespace CL {

// What an OSC cue sends: one OSC text line (an address such as "/cue/1/start",
// then its arguments) to the destination whose id is NetworkId (see NetworkPath).
struct OscProperties {
    OscProperties() = default;
    OscProperties(std::string message, std::string networkId);

    std::string Message;
    std::string NetworkId;

    friend bool operator==(const OscProperties&, const OscProperties&) = default;
};

} // namespace CL
