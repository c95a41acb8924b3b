#pragma once

#include <mivo_midi/MidiOutputOptions.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace mivo_midi::detail {

// A FluidSynth synthesizer with the General MIDI SoundFont loaded. Whoever owns it
// drives it from one thread only (FluidSynth's synthesis context): the audio
// driver's thread for live play, the output's preparing thread for a render.
class FluidSynthEngine {
public:
    // Null, with the reason in `whyNot`, when the synthesizer or its SoundFont
    // cannot be set up.
    static std::unique_ptr<FluidSynthEngine> Create(const MidiOutputOptions& options, std::string& whyNot);
    ~FluidSynthEngine();
    FluidSynthEngine(const FluidSynthEngine&) = delete;
    FluidSynthEngine& operator=(const FluidSynthEngine&) = delete;

    void Apply(const std::uint8_t* bytes, std::size_t size);
    // Interleaved stereo 16-bit frames.
    void RenderS16(std::int16_t* interleaved, int frames);
    // Float channels as an audio driver asks for them.
    int Process(int frames, int nfx, float* fx[], int nout, float* out[]);
    void SetReverb(bool on);
    // Voices still sounding, releases included.
    int ActiveVoices() const;

    fluid_settings_t* Settings() { return settings_; }
    double SampleRate() const { return sampleRate_; }

private:
    FluidSynthEngine() = default;

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    double sampleRate_ = 44100.0;
    std::vector<float> floatBlock_;
};

} // namespace mivo_midi::detail
