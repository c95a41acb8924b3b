#pragma once

#include <mivo_bellwyn/BellwynShowControl.h>

#include <mivo_midi_app_core/StandardMidiPlayer.h>
#include <mivo_player_core/InterfacePlayerTransport.h>

#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_midi/TimeSource.h>

#include <memory>
#include <string>

// The product's MIDI player: a StandardMidiPlayer that owns the show control it
// plays from, with the show control's three callbacks bound to the player (next
// song attacca, stop at a caesura, the GUI told of a caesura hit in conductor
// mode). It serves the handle's transport too; each override below is both the
// player's and the transport's operation.
class BellwynPlayer : public StandardMidiPlayer, public InterfacePlayerTransport {
public:
    // The show must outlive the player.
    BellwynPlayer(mivo_midi::ShowData& showData, unsigned char outputKind,
        std::shared_ptr<mivo_midi::TimeSource> timeSource);
    // Shuts down first: the output thread fills from the show control.
    ~BellwynPlayer() override;

    ShowControl& GetShowControl() override { return *showControl; }
    MidiShowControl& GetMidiShowControl() override { return *showControl; }

    void Pause(bool fadeCompleted = false) override;
    void Stop() override;
    bool NextSong() override;
    void PreviousSong() override;
    void SeekLeft() override;
    void SeekRight() override;
    void LoadSong(const std::string& songNumber) override;
    void SetTempoScale(double scale) override;
    void SetTransposition(int semitones) override;
    void ReloadChangeLog() override;
    void Shutdown() override;
    mivo_midi::MidiClock* GetConductClock() override;
    void SetOutputDevice(const std::string& uid) override;

private:
    std::unique_ptr<BellwynShowControl> showControl;
};
