#pragma once

#include <cstddef>
#include <string>

namespace mivo_midi {

// How the output kinds are set up. A MidiOutput takes the process-wide defaults
// when it is built; SetOptions on the output changes them before Initialize.
struct MidiOutputOptions {
    static constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

    // FluidSynth audio driver ("pulseaudio", "pipewire", "alsa", "jack"); empty tries
    // the first three in that order where their device is present.
    std::string audioDriver;
    // The driver's device (an ALSA device name, a PulseAudio sink); empty: default.
    std::string audioDevice;
    std::string soundFont = kDefaultSoundFont;
    double sampleRate = 44100.0;
    double gain = 0.5;
    bool reverb = true;

    // Name, or part of the name, of the MIDI output port; empty opens the first
    // port, or a virtual port "Bellwyn2" where the system has none.
    std::string midiPort;

    // Where the WAV render goes. After the last message the render goes on until
    // the instruments have rung out (no voice left and the output silent), but for
    // no longer than `wavTailSeconds`; 0 ends it at the last message.
    std::string wavPath = "mivo_render.wav";
    double wavTailSeconds = 60.0;

    std::size_t recorderCapacity = 1u << 18;

    // The longest an operation waits for the output thread (a disarm, a priming).
    int threadWaitMilliseconds = 2000;

    // On a real-time clock the output thread wakes this much before an event and
    // waits out the rest on the processor: a wake from sleep comes late by the
    // system's timer latency, the last stretch never does. 0 sleeps to the deadline.
    int spinMicroseconds = 100;

    // On a real-time clock, how far ahead of their times events are handed to the
    // sending thread: the longest the preparing thread may stall (waiting for the
    // player's or the show control's locks) without an event going out late.
    int lookAheadMilliseconds = 150;

    // Ask for SCHED_FIFO for the sending thread (a refusal is one line on
    // standard error; playback goes on at normal priority).
    bool realTimePriority = true;

    static MidiOutputOptions GetDefaults();
    static void SetDefaults(const MidiOutputOptions& options);
};

} // namespace mivo_midi
