// The machine's audio output devices, as the audio dialog and the output paths
// list them.

#include <sfx/DeviceControlWin32.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using mivo::audio::AudioDevice;
using mivo::audio::DeviceControlWin32;

namespace {

// Looks in /dev/snd for an ALSA playback node, whose name starts with pcmC and ends in 'p'. A
// missing folder sets the error code and yields false instead of throwing.
bool MachineHasPlaybackPcm()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') {
            return true;
        }
    }
    return false;
}

TEST(SfxDevices, EveryListedDeviceIsANamedAlsaPlaybackDevice)
{
    const std::vector<AudioDevice> devices = DeviceControlWin32::GetOutputDevices();
    // Only a machine with no playback node must list nothing; otherwise the list may hold any
    // number of devices.
    if (!MachineHasPlaybackPcm()) {
        EXPECT_TRUE(devices.empty()) << "a machine without a sound card lists no device";
    }
    for (const AudioDevice& device : devices) {
        // Every uid must start with "plughw:", and every display name must be a single non-empty
        // line.
        EXPECT_EQ(device.GetUid().rfind("plughw:", 0), 0u) << device.GetUid();
        EXPECT_FALSE(device.GetDisplayName().empty()) << device.GetUid();
        EXPECT_EQ(device.GetDisplayName().find('\n'), std::string::npos);
    }
}

TEST(SfxDevices, AnInjectedListStandsInUntilItIsTakenAway)
{
    const std::vector<AudioDevice> machine = DeviceControlWin32::GetOutputDevices();
    const std::vector<AudioDevice> injected = { { "USB Audio, USB Audio", "plughw:CARD=USB,DEV=0" },
        { "HDA Intel PCH, HDMI 0", "plughw:CARD=PCH,DEV=3" } };
    // The lambda captures its list by value, so the list stays valid after this scope.
    DeviceControlWin32::SetDeviceLister([injected] { return injected; });
    EXPECT_EQ(DeviceControlWin32::GetOutputDevices(), injected);
    // Passing nullptr drops the injected lister, and the list read from the machine beforehand
    // comes back.
    DeviceControlWin32::SetDeviceLister(nullptr);
    EXPECT_EQ(DeviceControlWin32::GetOutputDevices(), machine);
}

} // namespace
