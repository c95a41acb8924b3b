#include "AlsaDeviceHints.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace mivo::audio::detail {
namespace {

// One field of a hint; ALSA hands over a copy we free.
std::string HintField(const void* hint, const char* field)
{
    std::unique_ptr<char, decltype(&std::free)> value(snd_device_name_get_hint(hint, field), &std::free);
    return value ? std::string(value.get()) : std::string();
}

// The devices of one card, in ALSA's order.
void AddCardDevices(int card, std::vector<AudioDevice>& devices)
{
    void** hints = nullptr;
    if (snd_device_name_hint(card, "pcm", &hints) != 0 || hints == nullptr) {
        return;
    }
    for (void** hint = hints; *hint != nullptr; ++hint) {
        const std::string name = HintField(*hint, "NAME");
        // The conversions of "plughw" take whatever format the synthesizer
        // renders; the raw, surround and mixing variants of the same device
        // would only repeat it.
        if (std::string_view(name).substr(0, 7) != "plughw:") {
            continue;
        }
        const std::string direction = HintField(*hint, "IOID");
        if (!direction.empty() && direction != "Output") {
            continue; // capture only
        }
        std::string description = HintField(*hint, "DESC");
        description = description.substr(0, description.find('\n'));
        devices.emplace_back(description.empty() ? name : description, name);
    }
    snd_device_name_free_hint(hints);
}

} // namespace

std::vector<AudioDevice> AlsaPlaybackDevices()
{
    std::vector<AudioDevice> devices;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        AddCardDevices(card, devices);
    }
    return devices;
}

} // namespace mivo::audio::detail
