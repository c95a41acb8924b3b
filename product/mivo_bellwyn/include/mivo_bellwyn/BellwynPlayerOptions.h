#pragma once

#include <mivo_midi/MidiEndPoint.h>
#include <mivo_midi/MidiInput.h>
#include <mivo_midi/OutputKind.h>
#include <mivo_midi/TimeSource.h>

#include <functional>
#include <memory>
#include <vector>

// How the product's player is put together. The program takes the defaults;
// tests and tools choose the recorder and a stepped clock.
struct BellwynPlayerOptions {
    // One of mivo_midi::output_kind. Automatic: the built-in synthesizer, or the
    // recorder where the machine has no audio device.
    unsigned char outputKind = mivo_midi::output_kind::Automatic;
    // The MIDI clock's time; null for real time.
    std::shared_ptr<mivo_midi::TimeSource> timeSource;
    // Opens MIDI input source n (true when opened); empty for the machine's MIDI
    // input ports. Tests stand in for ports the machine does not have.
    std::function<bool(int)> openMidiSource;
    // The MIDI input sources there are; empty for the machine's.
    std::function<std::vector<mivo_midi::MidiEndPoint>()> listMidiSources;
    // The MIDI input the sources are listed and opened on, where neither of the
    // two above is given (a test's own JACK server); empty for the machine's.
    std::function<std::unique_ptr<mivo_midi::MidiInput>()> makeMidiInput;
};
