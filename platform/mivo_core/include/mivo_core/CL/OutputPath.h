#pragma once

#include <string>

namespace CL {

// A named sound output of the show (stage left, the pit). The changelog keeps id
// and name; which audio device plays it is a property of the machine (deviceId,
// deviceName) and is kept apart from the changelog. Default-constructible and
// copyable: it travels by value through queued signals.
class OutputPath {
public:
    OutputPath() = default;
    OutputPath(std::string id, std::string name, std::string deviceId);
    OutputPath(std::string id, std::string name, std::string deviceId, std::string deviceName);

    const std::string& GetId() const { return id_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetDeviceId() const { return deviceId_; }
    const std::string& GetDeviceName() const { return deviceName_; }

    friend bool operator==(const OutputPath&, const OutputPath&) = default;

private:
    std::string id_;
    std::string name_;
    std::string deviceId_;
    std::string deviceName_;
};

} // namespace CL
