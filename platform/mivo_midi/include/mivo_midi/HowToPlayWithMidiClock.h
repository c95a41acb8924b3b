#pragma once

#include <mivo_midi/HowToPlay.h>
#include <mivo_midi/MidiClock.h>

namespace mivo_midi {

// HowToPlay that keeps the MIDI clock told of the tempo at the position the show
// control reaches, so the output plays each buffer with the period that holds there.
class HowToPlayWithMidiClock : public HowToPlay {
public:
    // The clock must outlive this object.
    HowToPlayWithMidiClock(UserControls& userControls, MidiClock& clock);

    void UpdateToTickIndex(unsigned int tick) override;

    // The clock time and clocks per click with which playing resumes after a
    // caesura at `tick`.
    void GetCaesuraResumeParams(unsigned int tick, double* clockTime, int* clocksPerClick) const;

private:
    MidiClock& clock_;
};

} // namespace mivo_midi
