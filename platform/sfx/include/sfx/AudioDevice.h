#pragma once

#include <string>

namespace mivo::audio {

// One audio output device of the machine: the name shown to the user and the uid
// the player's output takes (an ALSA device name such as "plughw:CARD=USB,DEV=0").
class AudioDevice {
public:
    AudioDevice() = default;
    AudioDevice(std::string displayName, std::string uid);

    const std::string& GetDisplayName() const { return displayName_; }
    const std::string& GetUid() const { return uid_; }

    friend bool operator==(const AudioDevice&, const AudioDevice&) = default;

private:
    std::string displayName_;
    std::string uid_;
};

} // namespace mivo::audio
