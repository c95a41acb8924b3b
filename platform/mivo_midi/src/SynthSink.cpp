/*
 * Chooses where the built-in synthesizer plays and opens a FluidSynth audio driver for it. Targets
 * builds an ordered list of driver and device pairs from the options and from the sound servers or
 * ALSA devices present; Create makes the engine, then OpenDriver tries the list in order until one
 * driver opens. Once a driver is open, Send only queues short messages on a ring, and
 * AudioCallback, on the driver's thread, applies a pending reverb change and drains the ring
 * before rendering each period. UseAudioDevice closes the running driver before opening another,
 * so the callback never runs on two drivers at once.
 */
#include "SynthSink.h"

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

// False for an empty path and for any path that stat cannot reach.
bool Exists(const std::string& path)
{
    struct stat info { };
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// XDG_RUNTIME_DIR when it is set and non-empty, else the per-user path built from the real user
// id, e.g. /run/user/1000.
std::string RuntimeDir()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir && *dir) {
        return dir;
    }
    return "/run/user/" + std::to_string(getuid());
}

// Any /dev/snd entry whose name starts with pcmC counts as a PCM device, and the first one found
// is enough; a missing /dev/snd means none.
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

// Callback for fluid_settings_foreach_option: `data` is the vector the option names are appended
// to.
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
    // PulseAudio counts as present when PULSE_SERVER names a server or when the per-user native
    // socket exists.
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

// Example: device "hw:1" with no driver, on a machine with the pulse socket and a PCM, gives
// alsa/hw:1, pulseaudio/default, alsa/default. A named driver yields that one target and no
// fallbacks.
std::vector<SynthSink::AudioTarget> SynthSink::Targets(const MidiOutputOptions& options)
{
    std::vector<AudioTarget> targets;
    if (!options.audioDriver.empty()) {
        targets.push_back({ options.audioDriver, options.audioDevice });
        return targets;
    }
    // A device chosen by the user is an ALSA PCM name (the machine's device list
    // comes from ALSA): only the ALSA driver can open it. The defaults follow, so
    // a device that has gone still leaves something to play to.
    if (!options.audioDevice.empty()) {
        targets.push_back({ "alsa", options.audioDevice });
    }
    for (const char* name : { "pulseaudio", "pipewire", "alsa" }) {
        if (AudioDeviceAvailable(name)) {
            targets.push_back({ name, "" });
        }
    }
    return targets;
}

std::unique_ptr<SynthSink> SynthSink::Create(
    const MidiOutputOptions& options, std::string& whyNot, ErrorReport report)
{
    const std::vector<AudioTarget> targets = Targets(options);
    // Checked before the engine is created, so a machine without audio fails with this reason
    // rather than with the engine's.
    if (targets.empty()) {
        whyNot = "this machine has no audio device";
        return nullptr;
    }
    std::unique_ptr<SynthSink> sink(new SynthSink());
    sink->SetErrorReport(std::move(report));
    sink->engine_ = FluidSynthEngine::Create(options, whyNot);
    if (!sink->engine_) {
        return nullptr;
    }
    if (!sink->OpenDriver(targets, whyNot)) {
        return nullptr;
    }
    return sink;
}

bool SynthSink::OpenDriver(const std::vector<AudioTarget>& targets, std::string& whyNot)
{
    fluid_settings_t* settings = engine_->Settings();
    const std::vector<std::string> known = KnownDrivers(settings);
    // A JACK client must never start a JACK server of its own.
    setenv("JACK_NO_START_SERVER", "1", 0);
    std::string tried;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const AudioTarget& target = targets[i];
        // A driver missing from this FluidSynth build is skipped and named in `tried`, which
        // becomes `whyNot` if nothing opens.
        if (std::find(known.begin(), known.end(), target.driver) == known.end()) {
            tried += (tried.empty() ? "" : ", ") + ("no audio driver \"" + target.driver + "\"");
            continue;
        }
        fluid_settings_setstr(settings, "audio.driver", target.driver.c_str());
        const std::string deviceKey = "audio." + target.driver + ".device";
        if (!target.device.empty()) {
            fluid_settings_setstr(settings, deviceKey.c_str(), target.device.c_str());
        } else {
            // A device tried before on this driver must not stick.
            char* fallback = nullptr;
            // fluid_settings_getstr_default gives the key's built-in default; when there is none,
            // the key is left as it is.
            if (fluid_settings_getstr_default(settings, deviceKey.c_str(), &fallback) == FLUID_OK
                && fallback) {
                fluid_settings_setstr(settings, deviceKey.c_str(), fallback);
            }
        }
        // The new driver starts calling AudioCallback with this sink, so engine_ must already
        // exist. On failure it returns null and the next target is tried.
        driver_ = new_fluid_audio_driver2(settings, &SynthSink::AudioCallback, this);
        if (driver_) {
            driverName_ = target.driver;
            device_ = target.device;
            return true;
        }
        // The user is told only when their chosen device failed and a default target comes next,
        // e.g. alsa/hw:1 failing ahead of pulseaudio/default.
        const bool defaultsFollow = i + 1 < targets.size() && targets[i + 1].device.empty();
        if (!target.device.empty() && defaultsFollow) {
            const std::string text = "the audio device \"" + target.device
                + "\" cannot be opened (it may have been removed or be in use); playing to the default "
                  "audio device";
            ReportError(text.c_str());
        }
    }
    // `tried` names only drivers missing from this build; when every listed driver existed but
    // none opened, the general reason is given instead.
    whyNot = tried.empty() ? "no audio driver could open an audio device" : tried;
    return false;
}

void SynthSink::UseAudioDevice(const std::string& device)
{
    // device_ holds the device of the driver that last opened, with an empty name standing for the
    // driver's default.
    if (device == device_) {
        return;
    }
    // Only audioDevice is set, so Targets gives the chosen device on ALSA followed by the defaults
    // that are present, or the defaults alone for an empty name.
    MidiOutputOptions options;
    options.audioDevice = device;
    if (driver_) {
        // Joins the audio thread: the synthesizer is ours alone until the next driver runs.
        delete_fluid_audio_driver(driver_);
        driver_ = nullptr;
    }
    std::string whyNot;
    // On failure driver_ stays null and no audio callback runs until a later call opens a driver.
    if (!OpenDriver(Targets(options), whyNot)) {
        const std::string text = "the built-in synthesizer has no audio device to play to (" + whyNot + ")";
        ReportError(text.c_str());
    }
}

SynthSink::~SynthSink()
{
    // Deleting the driver first stops the audio callback before the counters are read and the
    // members are destroyed.
    if (driver_) {
        delete_fluid_audio_driver(driver_);
    }
    if (const std::size_t dropped = dropped_.load(); dropped > 0) {
        const std::string text
            = "the synthesizer fell behind; " + std::to_string(dropped) + " MIDI messages were dropped";
        ReportError(text.c_str());
    }
    if (const std::size_t refused = refused_.load(); refused > 0) {
        const std::string text = "the synthesizer was not given " + std::to_string(refused)
            + " MIDI messages: empty or longer than three bytes";
        ReportError(text.c_str());
    }
}

void SynthSink::Send(const SinkMessage& message)
{
    ShortMessage m;
    // ShortMessage::From refuses empty messages and those over three bytes; they are only counted
    // here, and the count is reported when the sink is destroyed.
    if (!ShortMessage::From(message.bytes, message.size, m)) {
        refused_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (!messages_.Push(m)) {
        dropped_.fetch_add(1, std::memory_order_relaxed); // never a report from the sending thread
    }
}

void SynthSink::SetGlobalReverb(bool on)
{
    // Only sets a flag for the audio thread (1 on, 0 off); the engine itself is not touched on
    // this thread.
    reverb_.store(on ? 1 : 0);
}

int SynthSink::AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[])
{
    auto* self = static_cast<SynthSink*>(data);
    // -1 means no change is pending. The exchange takes the latest setting and clears it, so of
    // several calls between two periods only the last applies.
    const int reverb = self->reverb_.exchange(-1);
    if (reverb >= 0) {
        self->engine_->SetReverb(reverb == 1);
    }
    ShortMessage m {};
    // Every queued message is applied before the period is rendered, so messages take effect at
    // the start of the next period; those pushed during Process wait for the following callback.
    while (self->messages_.Pop(m)) {
        self->engine_->Apply(m.bytes, m.size);
    }
    return self->engine_->Process(len, nfx, fx, nout, out);
}

} // namespace mivo_midi::detail
