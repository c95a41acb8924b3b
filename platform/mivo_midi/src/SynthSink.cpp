#include "SynthSink.h"

#include "Diagnostics.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mivo_midi::detail {
namespace {

bool Exists(const std::string& path)
{
    struct stat info { };
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::string RuntimeDir()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir && *dir) {
        return dir;
    }
    return "/run/user/" + std::to_string(getuid());
}

bool HasAlsaPcm()
{
    DIR* dir = opendir("/dev/snd");
    if (!dir) {
        return false;
    }
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        if (std::string_view(entry->d_name).substr(0, 4) == "pcmC") {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

void CollectOption(void* data, const char* /*name*/, const char* option)
{
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

// The audio drivers this FluidSynth was built with.
std::vector<std::string> KnownDrivers(fluid_settings_t* settings)
{
    std::vector<std::string> names;
    fluid_settings_foreach_option(settings, "audio.driver", &names, &CollectOption);
    return names;
}

} // namespace

bool SynthSink::AudioDeviceAvailable(const std::string& driver)
{
    if (driver == "pulseaudio") {
        const char* server = std::getenv("PULSE_SERVER");
        return (server && *server) || Exists(RuntimeDir() + "/pulse/native");
    }
    if (driver == "pipewire") {
        return Exists(RuntimeDir() + "/pipewire-0");
    }
    if (driver == "alsa") {
        return HasAlsaPcm();
    }
    // Other drivers (jack, ...) are tried only when asked for by name.
    return true;
}

std::unique_ptr<SynthSink> SynthSink::Create(const MidiOutputOptions& options, std::string& whyNot)
{
    std::vector<std::string> drivers;
    if (!options.audioDriver.empty()) {
        drivers.push_back(options.audioDriver);
    } else {
        for (const char* name : { "pulseaudio", "pipewire", "alsa" }) {
            if (AudioDeviceAvailable(name)) {
                drivers.emplace_back(name);
            }
        }
    }
    if (drivers.empty()) {
        whyNot = "this machine has no audio device";
        return nullptr;
    }
    std::unique_ptr<SynthSink> sink(new SynthSink());
    sink->engine_ = FluidSynthEngine::Create(options, whyNot);
    if (!sink->engine_) {
        return nullptr;
    }
    fluid_settings_t* settings = sink->engine_->Settings();
    const std::vector<std::string> known = KnownDrivers(settings);
    // A JACK client must never start a JACK server of its own.
    setenv("JACK_NO_START_SERVER", "1", 0);
    std::string tried;
    for (const std::string& driver : drivers) {
        if (std::find(known.begin(), known.end(), driver) == known.end()) {
            tried += (tried.empty() ? "" : ", ") + ("no audio driver \"" + driver + "\"");
            continue;
        }
        fluid_settings_setstr(settings, "audio.driver", driver.c_str());
        if (!options.audioDevice.empty()) {
            fluid_settings_setstr(
                settings, ("audio." + driver + ".device").c_str(), options.audioDevice.c_str());
        }
        sink->driver_ = new_fluid_audio_driver2(settings, &SynthSink::AudioCallback, sink.get());
        if (sink->driver_) {
            sink->driverName_ = driver;
            return sink;
        }
    }
    whyNot = tried.empty() ? "no audio driver could open an audio device" : tried;
    return nullptr;
}

SynthSink::~SynthSink()
{
    if (driver_) {
        delete_fluid_audio_driver(driver_);
    }
}

void SynthSink::Send(const SinkMessage& message)
{
    Message m { { message.bytes[0], message.bytes[1], message.bytes[2] }, message.size };
    if (!messages_.Push(m)) {
        ReportOnce("synth-ring-full", "the synthesizer fell behind; some MIDI messages were dropped");
    }
}

void SynthSink::SetGlobalReverb(bool on)
{
    reverb_.store(on ? 1 : 0);
}

int SynthSink::AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[])
{
    auto* self = static_cast<SynthSink*>(data);
    const int reverb = self->reverb_.exchange(-1);
    if (reverb >= 0) {
        self->engine_->SetReverb(reverb == 1);
    }
    Message m {};
    while (self->messages_.Pop(m)) {
        self->engine_->Apply(m.bytes, m.size);
    }
    return self->engine_->Process(len, nfx, fx, nout, out);
}

} // namespace mivo_midi::detail
