#pragma once

namespace mivo_midi::output_kind {

// The values of the `outputKind` a MidiOutput is built with.
inline constexpr unsigned char Automatic
    = 0; // the synthesizer, or the recorder where there is no audio device
inline constexpr unsigned char Synthesizer
    = 1; // FluidSynth with the General MIDI SoundFont, to an audio device
inline constexpr unsigned char MidiPort = 2; // an external MIDI port (RtMidi)
inline constexpr unsigned char WavRender = 3; // FluidSynth rendered into a WAV file, as fast as it goes
inline constexpr unsigned char Recorder = 4; // in memory, every message with its scheduled and actual time

} // namespace mivo_midi::output_kind
