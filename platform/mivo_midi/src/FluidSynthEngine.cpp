/*
 * Wraps one FluidSynth synthesizer. Create checks the SoundFont, builds settings and a synth with
 * the requested rate, gain and reverb, and loads the font, reporting any failure in words. Raw
 * MIDI bytes go in through Apply. Audio comes out as interleaved 16-bit frames through RenderS16
 * or as float channels through Process. All of these call the synth directly with no lock, since
 * its thread-safe API is switched off.
 */
#include "FluidSynthEngine.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sys/stat.h>

namespace mivo_midi::detail {
namespace {

// FluidSynth reports failed drivers loudly; the engine says once, in its own
// words, what it falls back to. Debug and information lines are dropped too.
void QuietLog(int /*level*/, const char* /*message*/, void* /*data*/) { }

void SilenceFluidSynthLog()
{
    // call_once replaces the log functions only on the first Create, even when engines are made
    // from several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        // Every level, debug through panic, goes to the handler that prints nothing.
        for (int level : { FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG }) {
            fluid_set_log_function(level, QuietLog, nullptr);
        }
    });
}

} // namespace

std::unique_ptr<FluidSynthEngine> FluidSynthEngine::Create(
    const MidiOutputOptions& options, std::string& whyNot)
{
    SilenceFluidSynthLog();
    struct stat info { };
    // An empty path, or one stat cannot read, fails before any FluidSynth object exists.
    if (options.soundFont.empty() || stat(options.soundFont.c_str(), &info) != 0) {
        whyNot = "the SoundFont \"" + options.soundFont + "\" is missing";
        return nullptr;
    }
    std::unique_ptr<FluidSynthEngine> engine(new FluidSynthEngine());
    engine->settings_ = new_fluid_settings();
    // Each early return destroys the engine, whose destructor deletes whatever settings or synth
    // were already made.
    if (!engine->settings_) {
        whyNot = "FluidSynth could not create its settings";
        return nullptr;
    }
    // Rates of 8000 and below, zero included, fall back to 44100, so a requested 0 renders at
    // 44100.
    engine->sampleRate_ = options.sampleRate > 8000.0 ? options.sampleRate : 44100.0;
    fluid_settings_setnum(engine->settings_, "synth.sample-rate", engine->sampleRate_);
    fluid_settings_setnum(engine->settings_, "synth.gain", options.gain);
    fluid_settings_setint(engine->settings_, "synth.reverb.active", options.reverb ? 1 : 0);
    fluid_settings_setint(engine->settings_, "synth.chorus.active", 0);
    // One synthesis context: nothing but its owner's thread touches the synth.
    fluid_settings_setint(engine->settings_, "synth.threadsafe-api", 0);
    engine->synth_ = new_fluid_synth(engine->settings_);
    if (!engine->synth_) {
        whyNot = "FluidSynth could not create a synthesizer";
        return nullptr;
    }
    // The final 1 asks FluidSynth to reassign presets to the channels after loading.
    if (fluid_synth_sfload(engine->synth_, options.soundFont.c_str(), 1) == FLUID_FAILED) {
        whyNot = "FluidSynth could not load the SoundFont \"" + options.soundFont + "\"";
        return nullptr;
    }
    return engine;
}

FluidSynthEngine::~FluidSynthEngine()
{
    // The synth is deleted before the settings it was created from.
    if (synth_) {
        delete_fluid_synth(synth_);
    }
    if (settings_) {
        delete_fluid_settings(settings_);
    }
}

void FluidSynthEngine::Apply(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0) {
        return;
    }
    const int kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    // Data bytes lose their top bit, and missing data bytes of a short message read as 0.
    const int d1 = size > 1 ? bytes[1] & 0x7F : 0;
    const int d2 = size > 2 ? bytes[2] & 0x7F : 0;
    switch (kind) {
    case 0x80:
        fluid_synth_noteoff(synth_, channel, d1);
        break;
    case 0x90:
        // A note-on with velocity 0 is a note-off by MIDI convention.
        if (d2 == 0) {
            fluid_synth_noteoff(synth_, channel, d1);
        } else {
            fluid_synth_noteon(synth_, channel, d1, d2);
        }
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth_, channel, d1, d2);
        break;
    case 0xB0:
        fluid_synth_cc(synth_, channel, d1, d2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth_, channel, d1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth_, channel, d1);
        break;
    case 0xE0:
        // Pitch bend joins two 7-bit bytes, LSB first: 0x00 0x40 gives 8192, the center.
        fluid_synth_pitch_bend(synth_, channel, (d2 << 7) | d1);
        break;
    // System messages (0xF0 and up) and bytes below 0x80 land here and are ignored.
    default:
        break;
    }
}

void FluidSynthEngine::RenderS16(std::int16_t* interleaved, int frames)
{
    // Rendered as float and rounded here: FluidSynth's own 16-bit output adds
    // dither noise, so silence would not render as silence.
    if (floatBlock_.size() < static_cast<std::size_t>(frames) * 2) {
        // The buffer only grows, so a steady block size allocates once.
        floatBlock_.resize(static_cast<std::size_t>(frames) * 2);
    }
    float* block = floatBlock_.data();
    // Left goes to even indexes and right to odd ones of the same buffer, which gives interleaved
    // stereo.
    fluid_synth_write_float(synth_, frames, block, 0, 2, block, 1, 2);
    for (int i = 0; i < frames * 2; ++i) {
        // Clamping first makes overs saturate rather than wrap: 1.0 becomes 32767 and -1.0 becomes
        // -32767.
        const float v = std::clamp(block[i], -1.0f, 1.0f) * 32767.0f;
        interleaved[i] = static_cast<std::int16_t>(std::lrintf(v));
    }
}

int FluidSynthEngine::Process(int frames, int nfx, float* fx[], int nout, float* out[])
{
    // Fills the caller's float buffers directly and passes back FluidSynth's status.
    return fluid_synth_process(synth_, frames, nfx, fx, nout, out);
}

int FluidSynthEngine::ActiveVoices() const
{
    return fluid_synth_get_active_voice_count(synth_);
}

void FluidSynthEngine::SetReverb(bool on)
{
    // Group -1 switches reverb for every effects group.
    fluid_synth_reverb_on(synth_, -1, on ? 1 : 0);
}

} // namespace mivo_midi::detail
