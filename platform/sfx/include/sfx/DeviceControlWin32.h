#pragma once

#include <sfx/AudioDevice.h>

#include <functional>
#include <vector>

namespace mivo::audio {

// The machine's audio output devices, listed from ALSA's device hints: one entry
// per playback device of each sound card, opened with ALSA's conversions so that
// any device takes the synthesizer's format. The system default device is not
// listed (its uid is the empty one). A machine without a sound card lists none.
//
// Any thread.
class DeviceControlWin32 {
public:
    using DeviceLister = std::function<std::vector<AudioDevice>()>;

    // In card order, then device order.
    static std::vector<AudioDevice> GetOutputDevices();

    // Stands in for the machine's list (tests); an empty lister brings ALSA back.
    static void SetDeviceLister(DeviceLister lister);
};

} // namespace mivo::audio
