#pragma once

#include <mivo_midi/HowToPlay.h>
#include <mivo_midi/MidiBuffer.h>
#include <mivo_midi/MidiClock.h>
#include <mivo_midi/MidiStream.h>
#include <mivo_midi/UserControls.h>

#include <mutex>

namespace mivo_midi {

// Fills the output's buffers for one song straight from its stream: one MIDI
// clock per buffer, from a start tick to the song's end, with the song's tempo
// map and the user's controls but without a changelog. The player's show control
// does the same with its edits applied; this feeder serves the command-line
// player, the benchmarks and the tests of the engine.
class SongFeeder {
public:
    // All three must outlive the feeder; `howToPlay` gets the song loaded.
    SongFeeder(MidiStream& stream, HowToPlay& howToPlay, UserControls& userControls);

    // The fill-buffer callback of the output (output thread).
    void Fill(MidiBuffer& buffer);
    // The position the next buffer starts at.
    void Seek(unsigned int tick);
    unsigned int GetTickIndex() const;
    // Arms the clock at the position, as the show control does before playing.
    void ArmClock(MidiClock& clock);

private:
    MidiStream& stream_;
    HowToPlay& howToPlay_;
    UserControls& userControls_;
    mutable std::mutex mutex_;
    unsigned int tick_ = 0;
};

} // namespace mivo_midi
