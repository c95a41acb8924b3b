#pragma once

#include <sfx/AudioDevice.h>

#include <vector>

namespace mivo::audio::detail {

// The "plughw" playback devices of every sound card from ALSA's device hints:
// uid the hint's name, display name the first line of its description.
std::vector<AudioDevice> AlsaPlaybackDevices();

} // namespace mivo::audio::detail
