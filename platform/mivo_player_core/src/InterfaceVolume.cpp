/*
 * Holds the Interface's output device choice and OSC settings, and passes volume to the player.
 * The device is also handed to the transport when a transport exists.
 */
#include <mivo_player_core/Interface.h>

#include <mivo_player_core/InterfacePlayerTransport.h>
#include <mivo_player_core/Player.h>

void Interface::SetOutputDeviceUid(const char* uid)
{
    // A null uid is stored as an empty string.
    std::string device = uid ? uid : "";
    {
        std::lock_guard lock(deviceMutex_);
        outputDeviceUid_ = device;
    }
    // The transport is called after the lock is released. The stored uid stays for
    // GetOutputDeviceUid either way.
    if (transport_) {
        transport_->SetOutputDevice(device);
    }
}

std::string Interface::GetOutputDeviceUid()
{
    std::lock_guard lock(deviceMutex_);
    return outputDeviceUid_;
}

bool Interface::SetVolume(double level)
{
    return SetVolume(level, mivo_audio::VolumeType::Master);
}

bool Interface::SetVolume(double level, mivo_audio::VolumeType type)
{
    // Only NaN compares unequal to itself. The player clamps the range.
    if (!(level == level)) {
        return false; // not a number
    }
    GetPlayer().SetVolume(level, type);
    return true;
}

double Interface::GetVolume()
{
    return GetVolume(mivo_audio::VolumeType::Master);
}

double Interface::GetVolume(mivo_audio::VolumeType type)
{
    return GetPlayer().GetVolume(type);
}

void Interface::SetOscControlDefaultPort(unsigned short port)
{
    oscPort_.store(port);
}

void Interface::DoOscProcessing(bool on)
{
    oscProcessing_.store(on);
}
