#pragma once

#include <mivo_midi_app_core/MidiShowControlWithClick.h>

#include <mivo_midi/HowToPlayWithMidiClock.h>
#include <mivo_midi/MidiStreamCollection.h>

#include <functional>

// The product's show control: the click is audible (at the player's click
// volume, which `clickLevel` gives and the output applies as it sends), with the
// show's MIDI streams (one per song) and the tempo and clock arithmetic over the
// player's clock.
class BellwynShowControl : public MidiShowControlWithClick {
public:
    BellwynShowControl(ActiveSongNumber& activeSongNumber, mivo_midi::ShowData& showData,
        UserControls& userControls, MidiClock& clock, std::function<bool()> loadNextSongAttacca,
        std::function<bool()> seekToCaesuraStop, std::function<void()> hitCaesura,
        std::function<double()> clickLevel);
    ~BellwynShowControl() override;

protected:
    MidiStreamCollection& GetMidiStreamCollection() override { return streams_; }
    HowToPlayWithMidiClock& GetHowToPlayWithMidiClock() override { return howToPlay_; }

private:
    MidiStreamCollection streams_;
    HowToPlayWithMidiClock howToPlay_;
};
