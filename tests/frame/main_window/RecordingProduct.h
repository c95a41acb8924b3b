#pragma once

#include "BellwynPlayerFactory.h"

#include <mivo_bellwyn/BellwynPlayerOptions.h>
#include <mivo_midi/ManualTimeSource.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Interface;

namespace mivo_midi {
class RecorderSink;
}

namespace main_window_test {

// The product as it is, except that its players record what they play and run
// on a clock the test moves by hand.
class RecordingProduct : public mivo::qt::BellwynPlayerFactory {
public:
    std::unique_ptr<Interface> createInterface(
        const QString& showFolder, std::shared_ptr<mivo::PlayerOscCallback> oscCallback) override;

    // The MIDI input its players list and open their sources on; empty: the
    // machine has no MIDI sources.
    std::function<std::unique_ptr<mivo_midi::MidiInput>()> midiInput;

    // The clock of the player made last.
    std::shared_ptr<mivo_midi::ManualTimeSource> Clock() const { return clock; }
    int PlayersMade() const { return playersMade; }

    // The recorder of a player this product made.
    static mivo_midi::RecorderSink* Recorder(Interface& player);
    // Note-ons the player's recorder holds.
    static int NoteOns(Interface& player);

protected:
    // The player itself, once its options are set; a test puts its own in.
    virtual std::unique_ptr<Interface> MakePlayer(const std::string& showFolder,
        const std::string& dataFolder, std::shared_ptr<mivo::PlayerOscCallback> oscCallback,
        BellwynPlayerOptions options);

private:
    std::shared_ptr<mivo_midi::ManualTimeSource> clock;
    int playersMade = 0;
};

} // namespace main_window_test
