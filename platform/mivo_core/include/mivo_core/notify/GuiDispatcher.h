#pragma once

#include <string>

#include "mivo_core/notify/CallbackDispatcher.h"

namespace notify {

// The kinds of message the player layer sends to the user interface. A
// notify::EventObserver receives the kinds it registered, under ids of its own.
enum class GuiEventKind : int {
    PlaybackStarted,
    PlaybackStopped,
    PlaybackPaused,
    PlaybackFading,
    StatusFlowControl,
    Key,
    Tempo,
    Meter,
    Transposition,
    TempoScale,
    BarBeat,
    Marker,
    PageNum,
    Playhead,
    SongTitle,
    SongLoaded,
    LearnedMIDICommand,
    MIDICommandCanceled,
    MidiNotification,
    VampOn,
    VampOff,
    StatusVolume,
    Caesura,
    StatusTargetTempo,
    StatusActualTempo,
    StatusTempoDifference,
    ProgramChange, // value: see PackProgramChange
    AllTracksMuted, // text: the song number
    Count
};

// One message as it travels from the dispatcher to the observers.
struct GuiMessage {
    GuiEventKind kind;
    int value;
    const char* text; // UTF-8, may be null
};

// Messages from the player layer to the user interface. Each Send runs the
// callbacks of the observers that registered the kind, on the caller's thread.
class GuiDispatcher {
public:
    void SendPlaybackStarted();
    void SendPlaybackStopped();
    void SendPlaybackPaused();
    void SendPlaybackFading();
    void SendStatusFlowControl(const std::string& label, int value);
    void SendKey(const std::string& key);
    void SendTempo(const std::string& tempo);
    void SendMeter(const std::string& meter);
    void SendTransposition(int halfSteps);
    void SendTempoScale(const std::string& scale);
    void SendBarBeat(const std::string& barBeat);
    void SendMarker(unsigned int tick);
    void SendPageNum(int page);
    void SendPlayhead(unsigned int tick);
    void SendSongTitle(const std::string& title);
    void SendSongLoaded(const std::string& songNumber);
    void SendLearnedMIDICommand(int packedCommand);
    void SendMIDICommandCanceled(int commandId);
    void SendMidiNotification();
    void SendVampOn();
    void SendVampOff();
    void SendStatusVolume(int thousandths);
    void SendCaesura(unsigned int tick);
    void SendStatusTargetTempo(int bpm);
    void SendStatusActualTempo(int bpm);
    void SendStatusTempoDifference(int percent);
    // A program now sounds on a track (the mixer's report).
    void SendProgramChange(unsigned short trackId, unsigned char program);
    // Every track of the song just loaded starts muted: it would play silent.
    void SendAllTracksMuted(const std::string& songNumber);

    // The value of a ProgramChange message: the track id and the program in one int.
    static constexpr int PackProgramChange(unsigned short trackId, unsigned char program)
    {
        return (static_cast<int>(trackId) << 8) | program;
    }
    static constexpr unsigned short ProgramChangeTrackId(int value)
    {
        return static_cast<unsigned short>((value >> 8) & 0xFFFF);
    }
    static constexpr unsigned char ProgramChangeProgram(int value)
    {
        return static_cast<unsigned char>(value & 0xFF);
    }

    void Send(GuiEventKind kind, int value, const char* text);

    // Observers attach here (notify::EventObserver does it for its users).
    CallbackDispatcher& Bus() { return bus_; }

private:
    CallbackDispatcher bus_;
};

extern GuiDispatcher guiDispatcher;

} // namespace notify
