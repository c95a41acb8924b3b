#pragma once

#include <mivo_midi_app_core/mivo_midi_app_core_export.h>
#include <mivo_player_core/ShowControl.h>

#include <mivo_midi/HowToPlayWithMidiClock.h>
#include <mivo_midi/MidiBuffer.h>
#include <mivo_midi/MidiClock.h>
#include <mivo_midi/MidiStream.h>
#include <mivo_midi/MidiStreamCollection.h>
#include <mivo_midi/UserControls.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

using mivo_midi::HowToPlay;
using mivo_midi::HowToPlayWithMidiClock;
using mivo_midi::MidiBuffer;
using mivo_midi::MidiClock;
using mivo_midi::MidiStream;
using mivo_midi::MidiStreamCollection;
using mivo_midi::UserControls;

// The MIDI side of the show position: advances it one MIDI clock at a time,
// fills each buffer the output thread asks for with the song's events (edits
// applied), keeps the MIDI clock in step, stops at caesuras, waits for the
// conductor's pickup beat in conductor mode and carries jumps into the stream
// and the clock. A concrete subclass supplies the show's streams and the
// how-to-play object.
//
// An attacca-bound song has the song it runs into prepared (ShowControl's
// PreparedSong) by a buffer fill ahead of its end, so that the fill that reaches
// the end only swaps it in.
//
// Threads: the output thread (FillMidiBuffer, CheckCaesura), the GUI thread
// (loads, seeks, mutes) and event-bus senders (hit caesura, status pulse). The
// show-control lock of the base guards every member but caesuraBufferTick,
// which the output thread reads for every buffer; the lock is released around
// every call into the stream, the clock and the player's callbacks.
class MIVO_MIDI_APP_CORE_EXPORT MidiShowControl : public ShowControl {
public:
    MidiShowControl(ActiveSongNumber& activeSongNumber, mivo_midi::ShowData& showData,
        UserControls& userControls, MidiClock& clock, std::function<bool()> loadNextSongAttacca,
        std::function<bool()> seekToCaesuraStop, std::function<void()> hitCaesura);
    ~MidiShowControl() override;

    bool FullReset() override;
    bool GetConductorMode() override;
    unsigned int GetEndTickIndex() override;
    unsigned int GetStartTickIndex() override;
    void LoadSong() override;
    void NotifyNewChangeLog() override;
    void OnCaesuraStop() override;
    bool Seek(unsigned int tick) override;
    void ReceivedSeekFromUser() override;

    // The output thread's fill-buffer callback.
    void FillMidiBuffer(MidiBuffer& buffer);
    // The base's seek, without the caesura handling of Seek.
    bool SeekForLoadSong(unsigned int tick);

    int GetClockNumber();
    int GetClockNumberAtTickIndex(unsigned int tick);
    double GetClockTime();

    std::map<unsigned short, std::string> GetTrackNamesByTrackId();
    void FollowMidiProgramChanges();
    void SetUserProgramChange(unsigned short trackId, unsigned char program);
    void SetUserProgramChanges(const std::map<unsigned short, unsigned char>& programs);
    void SendAllNotesOffForMutedTracks();
    void SetTrackIsMuted(unsigned short trackId, bool muted);
    void SetMutedTracks(const std::map<unsigned short, bool>& muted);
    void SetHighSpeed();

    // Conductor mode and the pickup beat.
    bool GetConductorModeIdle();
    bool IsWaitingForConductor();
    void SetConductorMode(bool on);
    void SetConductorModeIdle(bool idle);
    void SendExpectsPickupBeat(int value);
    void ClearExpectsPickupBeat();
    bool GetExpectsPickupBeat();
    // Conductor mode on and idle, the clock armed at the last seek.
    void ArmPlayback();

    // Caesuras.
    bool ShouldStopForCaesura();
    // The output thread's check: stop after the buffer at `tick`.
    bool CheckCaesura(unsigned int tick);
    // Returns the flag and clears it.
    bool GetHitCaesuraInAutoPilot();
    unsigned int GetFirstCaesuraStackTickIndex() override;

    // The stream of the loaded song; std::logic_error before the first load.
    MidiStream& GetCurrentMidiStream();

protected:
    unsigned int GetTicksPerClock();
    HowToPlay& GetHowToPlay();
    unsigned int GetCaesuraTickIndexAlignedWithClock(unsigned int tick) override;
    void SetJump(unsigned int tick, const kit::LockInterface& lock, bool userJump) override;
    void PositionChanged_(unsigned int tick) override;
    // Moves the position one clock (ticks == 0) or `ticks`; false at the song's
    // end. Takes the lock once for the whole step (jumps, splits and a caesura
    // stop included); the clock and the flow-control status hear of it after.
    bool AdvanceClock(unsigned int ticks);
    unsigned int ProcessCaesura(unsigned int tick);
    // Where the events of the buffer filled last end (its start is the buffer's
    // tick): what DoExtraBufferSettings_ adds belongs to that span.
    unsigned int GetLastBufferEndTickIndex();

    // The stream of the song an attacca runs into stands at its start ahead.
    void PrepareSongExtras_(const PreparedSong& song) override;
    virtual MidiStreamCollection& GetMidiStreamCollection() = 0;
    virtual HowToPlayWithMidiClock& GetHowToPlayWithMidiClock() = 0;

    MidiClock& clock;
    UserControls& userControls;
    MidiStream* currentMidiStream = nullptr;
    unsigned int ticksPerClock = 1;
    unsigned int lastBufferTick = 0;
    // Read by the output thread for every buffer without the lock.
    std::atomic<unsigned int> caesuraBufferTick { 0 };
    bool expectsPickupBeat = false;
    int pickupCountdown = 0;
    // Bound by the concrete player at construction. loadNextSongAttacca
    // runs on the output thread and loads the next song without stopping;
    // seekToCaesuraStop returns true when the player stopped the output itself;
    // hitCaesura runs on the thread of the hit-caesura notification (often the
    // output's notifier) and must take neither the output lock nor the player's
    // transport lock, which a thread waiting on that notifier may hold.
    std::function<bool()> loadNextSongAttacca;
    std::function<bool()> seekToCaesuraStop;
    std::function<void()> hitCaesura;
    bool conductorMode = false;
    bool conductorModeIdle = false;
    bool hitCaesuraInAutoPilot = false;

private:
    // The fill itself, with the flow statuses held for the buffer.
    void FillMidiBufferHeld_(MidiBuffer& buffer);
    void FinishLoadingSongLog_() override;
    virtual void DoExtraBufferSettings_(MidiBuffer& buffer);
    // armGeneration: the clock's arm generation the output stopped or held under;
    // none counts as the current one.
    void ProcessHitCaesura(const std::uint64_t* armGeneration);
    void ProcessConductorPulse();

    // What the clock is told of a jump, once the lock is released.
    struct ClockJump {
        unsigned int tick = 0;
        int clockNumber = 0;
        int clocksPerClick = 0;
        double clockTime = 0.0;
        unsigned int preJumpTick = 0;
    };
    // Carries a jump the position took into the stream and the how-to-play
    // object (under the lock) and returns what the clock needs of it.
    ClockJump CarryJumpLocked(unsigned int tick, unsigned int preJumpTick);

    // A buffer has been filled since the last seek (lastBufferTick is its start).
    bool lastBufferValid_ = false;
    unsigned int lastBufferEnd_ = 0;
};
