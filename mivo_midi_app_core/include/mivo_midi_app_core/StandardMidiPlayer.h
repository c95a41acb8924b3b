#pragma once

#include <mivo_midi_app_core/MidiPlayer.h>
#include <mivo_midi_app_core/mivo_midi_app_core_export.h>

#include <mivo_midi/StandardMidiClockImpl.h>
#include <mivo_midi/TimeSource.h>

#include <memory>
#include <string>

// A MIDI player on its own clock: real time, or the time source given (an
// offline render or a stepped test clock). A subclass supplies the show control
// and calls Shutdown() first in its destructor.
class MIVO_MIDI_APP_CORE_EXPORT StandardMidiPlayer : public MidiPlayer {
public:
    StandardMidiPlayer(unsigned char outputKind, const std::string& name);
    StandardMidiPlayer(
        unsigned char outputKind, const std::string& name, std::shared_ptr<mivo_midi::TimeSource> timeSource);
    ~StandardMidiPlayer() override;

    // Stops and joins the output thread, then releases the output and the clock.
    void Shutdown() override;
    // Throws kit::RuntimeError after Shutdown.
    MidiClock& GetMidiClock() override;

private:
    void CreateMidiClock(std::shared_ptr<mivo_midi::TimeSource> timeSource);

    std::unique_ptr<mivo_midi::StandardMidiClockImpl> midiClock;
};
