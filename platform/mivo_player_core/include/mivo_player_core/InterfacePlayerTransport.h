#pragma once

#include <string>

namespace mivo_midi {
class MidiClock;
}

// What the handle of a loaded show (Interface) asks of its concrete player beyond
// the Player base: the transport operations the Player base does not carry. The
// concrete player implements it next to its player base (one override serves
// both), and hands itself to the handle with Interface::SetPlayerTransport.
//
// Threads: as the player's own operations (the GUI thread, and the MIDI input
// thread for remote commands).
class InterfacePlayerTransport {
public:
    virtual ~InterfacePlayerTransport() = default;

    // fadeCompleted: true when the pause ends a fade that ran out; the player
    // pauses the same either way.
    virtual void Pause(bool fadeCompleted = false) = 0;
    virtual void Stop() = 0;
    // True when the show had no next song (the position then goes to tick 0).
    virtual bool NextSong() = 0;
    virtual void PreviousSong() = 0;
    virtual void SeekLeft() = 0;
    virtual void SeekRight() = 0;
    virtual void LoadSong(const std::string& songNumber) = 0;
    virtual void SetTempoScale(double scale) = 0;
    virtual void SetTransposition(int semitones) = 0;
    // The show control reads the changelog's edits again (heard at once while playing).
    virtual void ReloadChangeLog() = 0;
    // Stops and joins the player's threads; may be called any number of times.
    virtual void Shutdown() = 0;
    // The clock a conducted beat moves; null once the player is shut down.
    virtual mivo_midi::MidiClock* GetConductClock() = 0;
    // The audio device the output plays to from the next Play on ("" for the default).
    virtual void SetOutputDevice(const std::string& uid) = 0;
};
