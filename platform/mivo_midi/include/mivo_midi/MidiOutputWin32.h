#pragma once

#include <mivo_midi/MidiOutput.h>

namespace mivo_midi {

// The player's MIDI output (the name is historical; it is portable). Its output
// kinds: the built-in synthesizer (FluidSynth with the General MIDI SoundFont)
// to an audio device, an external MIDI port through RtMidi, a WAV render, and
// the recorder. See output_kind.
class MidiOutputWin32 : public MidiOutput {
public:
    MidiOutputWin32(unsigned char outputKind, FillBufferCallback fillBuffer, GuiTickCallback guiTick,
        OutputStoppedCallback outputStopped, ConductorIdleOffCallback conductorIdleOff,
        CheckCaesuraCallback checkCaesura, MidiClock& clock, std::recursive_mutex* playerLock);
    ~MidiOutputWin32() override;

    bool CreateSynthOutput() override;
    bool CreateAudioUnitOutput() override;
    bool CreateKeysOutput() override;
    void DisarmPlayback() override;
    void ResetMidiOutput() override;
    void DecreaseGuiDelay() override;
    void IncreaseGuiDelay() override;
    std::vector<std::string> GetTrackManuAndSubType(unsigned short trackId) override;
    void SetGlobalReverb(bool on) override;
    std::vector<std::string> GetPorts() override;
};

} // namespace mivo_midi
