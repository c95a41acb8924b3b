/*
 * Each constructor moves its string arguments into the fields, so callers that pass temporaries
 * avoid copies.
 */
#include "mivo_core/CL/NetworkPath.h"
#include "mivo_core/CL/OscProperties.h"
#include "mivo_core/CL/OutputPath.h"

// Constructors of the small value types of the changelog.
namespace CL {

OscProperties::OscProperties(std::string message, std::string networkId)
    : Message(std::move(message))
    , NetworkId(std::move(networkId))
{
}

// The three-argument form leaves the device name empty.
OutputPath::OutputPath(std::string id, std::string name, std::string deviceId)
    : OutputPath(std::move(id), std::move(name), std::move(deviceId), {})
{
}

OutputPath::OutputPath(std::string id, std::string name, std::string deviceId, std::string deviceName)
    : id_(std::move(id))
    , name_(std::move(name))
    , deviceId_(std::move(deviceId))
    , deviceName_(std::move(deviceName))
{
}

NetworkPath::NetworkPath(std::string name, std::string networkId, std::string ipAddress, int port, bool isTcp)
    : Name(std::move(name))
    , NetworkId(std::move(networkId))
    , IpAddress(std::move(ipAddress))
    , Port(port)
    , IsTcp(isTcp)
{
}

// Takes the port before the address and forwards to the other constructor, so both argument orders
// build the same path.
NetworkPath::NetworkPath(std::string name, std::string networkId, int port, std::string ipAddress, bool isTcp)
    : NetworkPath(std::move(name), std::move(networkId), std::move(ipAddress), port, isTcp)
{
}

} // namespace CL
