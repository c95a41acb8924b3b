#pragma once

#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/MidiSink.h>

#include "FluidSynthEngine.h"
#include "ShortMessage.h"
#include "SpscRing.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace mivo_midi::detail {

// The built-in synthesizer playing to an audio device. FluidSynth's own audio
// driver renders; the output's sending thread hands messages over through a lock-free ring
// that the audio callback drains before each period, so the synthesizer is only
// ever driven from the audio thread and Send never waits.
class SynthSink final : public MidiSink {
public:
    // Null, with the reason in `whyNot`, when there is no audio device, driver or
    // SoundFont to play with.
    // A chosen device that cannot be opened, while another one can, goes to `report`.
    static std::unique_ptr<SynthSink> Create(
        const MidiOutputOptions& options, std::string& whyNot, ErrorReport report = {});
    ~SynthSink() override;

    void Send(const SinkMessage& message) override;
    void SetGlobalReverb(bool on) override;
    std::string GetManufacturer() const override { return "FluidSynth"; }
    std::string GetSubType() const override { return "General MIDI (" + driverName_ + ")"; }

    // Plays to that device from now on (empty: the default one). Not on the output
    // thread; while nothing plays.
    void UseAudioDevice(const std::string& device) override;

    // True when some audio driver has a device to play to on this machine.
    static bool AudioDeviceAvailable(const std::string& driver);

    // Where the synthesizer tries to play, in order: the named driver alone, else
    // the chosen device on the ALSA driver (ALSA names the machine's devices)
    // and then each driver's default device where one is present.
    struct AudioTarget {
        std::string driver;
        std::string device; // empty: the driver's default
        friend bool operator==(const AudioTarget&, const AudioTarget&) = default;
    };
    static std::vector<AudioTarget> Targets(const MidiOutputOptions& options);

private:
    static int AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);

    SynthSink() = default;
    // Opens the first target that works; a chosen device that fails is said in one line.
    bool OpenDriver(const std::vector<AudioTarget>& targets, std::string& whyNot);

    std::unique_ptr<FluidSynthEngine> engine_;
    fluid_audio_driver_t* driver_ = nullptr;
    std::string driverName_;
    std::string device_;
    SpscRing<ShortMessage, 8192> messages_;
    std::atomic<int> reverb_ { -1 };
    // Messages the full ring could not take; said when the sink goes.
    std::atomic<std::size_t> dropped_ { 0 };
    // Empty or longer than a short message; said when the sink goes.
    std::atomic<std::size_t> refused_ { 0 };
};

} // namespace mivo_midi::detail
