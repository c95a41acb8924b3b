/*
 * Lists output devices from a lister that tests set or, when none is set, from ALSA's playback
 * hints; the lister is a function-local static guarded by its own mutex.
 */
#include <sfx/DeviceControlWin32.h>

#include "AlsaDeviceHints.h"

#include <mutex>
#include <utility>

namespace mivo::audio {
namespace {

std::mutex& ListerMutex()
{
    static std::mutex mutex;
    return mutex;
}

DeviceControlWin32::DeviceLister& Lister()
{
    static DeviceControlWin32::DeviceLister lister;
    return lister;
}

} // namespace

std::vector<AudioDevice> DeviceControlWin32::GetOutputDevices()
{
    // The lister is copied under the lock and called outside it, so a slow lister never holds the
    // mutex and a concurrent SetDeviceLister cannot replace it mid-call.
    DeviceLister lister;
    {
        std::lock_guard lock(ListerMutex());
        lister = Lister();
    }
    return lister ? lister() : detail::AlsaPlaybackDevices();
}

void DeviceControlWin32::SetDeviceLister(DeviceLister lister)
{
    std::lock_guard lock(ListerMutex());
    Lister() = std::move(lister);
}

} // namespace mivo::audio
