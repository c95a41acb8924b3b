/*
 * Builds a device from its display name and uid, moving both strings into the members.
 */
#include <sfx/AudioDevice.h>

#include <utility>

namespace mivo::audio {

AudioDevice::AudioDevice(std::string displayName, std::string uid)
    : displayName_(std::move(displayName))
    , uid_(std::move(uid))
{
}

} // namespace mivo::audio
