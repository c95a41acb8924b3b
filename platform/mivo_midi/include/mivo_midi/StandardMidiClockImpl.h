#pragma once

#include <mivo_midi/MidiClock.h>

#include <memory>

namespace mivo_midi {

// The player's MIDI clock: real time unless a test or an offline render hands it
// another time source.
class StandardMidiClockImpl : public MidiClock {
public:
    StandardMidiClockImpl();
    explicit StandardMidiClockImpl(std::shared_ptr<TimeSource> timeSource);
    ~StandardMidiClockImpl() override;

    // Replaces the time source (before an output is built over the clock).
    void SetClockTimer(std::shared_ptr<TimeSource> timeSource);
    // Starts the clock running by itself (the same as ContinuousMode).
    void StartClock();
};

} // namespace mivo_midi
