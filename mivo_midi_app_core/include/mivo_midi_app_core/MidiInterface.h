#pragma once

#include <mivo_midi_app_core/mivo_midi_app_core_export.h>
#include <mivo_player_core/Interface.h>

#include <memory>
#include <string>

class MidiPlayer;

namespace mivo_sec {
class CipherStream;
}

// The MIDI layer's part of the handle of a loaded show: it owns the show's score
// package stream (once asked for) and keeps the MIDI player's conduct-beat state in step with the
// MIDI remote (after a change of MIDI source and whenever a command is learned).
// Abstract: the product's player class supplies the player.
//
// Threads: the GUI thread; the learned-command callback runs on the thread that
// reports the learned command (the MIDI input thread or the GUI thread).
class MIVO_MIDI_APP_CORE_EXPORT MidiInterface : public Interface {
public:
    // Throws what the Interface base throws.
    MidiInterface(const std::string& showFolder, const std::string& dataFolder);
    ~MidiInterface() override;

    // The same stream on every call; the interface keeps ownership. The package
    // is deciphered at the first call and kept from then on; the stream never
    // throws (an unreadable package gives a stream that says why).
    mivo_sec::CipherStream* GetScoreTar() override;
    void SetMidiSource(int sourceIndex) override;

    void AllNotesOff();
    void SetHighSpeed();

protected:
    virtual MidiPlayer& GetMidiPlayer() = 0;

private:
    std::unique_ptr<mivo_sec::CipherStream> scoreTar;
};
