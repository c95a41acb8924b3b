#pragma once

#include <string>
#include <vector>

namespace CL {

// An OSC destination of the show. OSC cues name it by NetworkId. The texts come
// from changelog files and are outside input.
struct NetworkPath {
    NetworkPath() = default;
    NetworkPath(std::string name, std::string networkId, std::string ipAddress, int port, bool isTcp);
    // The same with the port before the address; the argument types tell the two
    // orders apart.
    NetworkPath(std::string name, std::string networkId, int port, std::string ipAddress, bool isTcp);

    std::string Name;
    std::string NetworkId;
    std::string IpAddress;
    int Port = 0;
    bool IsTcp = false; // cues are always sent by UDP; kept for the destination list

    friend bool operator==(const NetworkPath&, const NetworkPath&) = default;
};

using NetworkPathVectorT = std::vector<NetworkPath>;

} // namespace CL
