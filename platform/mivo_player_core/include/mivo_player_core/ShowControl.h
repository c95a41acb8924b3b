#pragma once

#include <mivo_player_core/ActiveSongNumber.h>
#include <mivo_player_core/ControlEventScan.h>
#include <mivo_player_core/CountdownCaesura.h>
#include <mivo_player_core/FlowAdvance.h>
#include <mivo_player_core/FlowPlan.h>
#include <mivo_player_core/FlowScan.h>
#include <mivo_player_core/FlowState.h>
#include <mivo_player_core/PreparedSong.h>

#include <kit/Lock.h>
#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_midi/PlayRegion.h>

#include <mivo_core/CL/Osc.h>
#include <mivo_midi/MidiBuffer.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mivo {
class PlayerOscCallback;
}

// The show position of a player and what the loaded song's changelog makes of
// it: where the song starts and ends, which regions are cut, vamped, repeated or
// skipped, where it stops for a caesura, which markers and OSC cues it passes.
// A subclass moves the position clock by clock for its output (MidiShowControl)
// with AdvanceFlowLocked. The flow itself is plain functions over the song's
// FlowPlan and a FlowState (FlowAdvance.h, FlowScan.h): they take no lock and
// send nothing, so this class takes its lock once per step and notifies after.
//
// Musical meaning of the edits (ticks aligned down to the MIDI-clock grid):
// - cut [s, e): reaching s, playback goes on at e;
// - repeat [s, e) count N (N <= 0 means 2): reaching e, playback goes back to s
//   until the region has played N times in all;
// - vamp [s, e) count N: as a repeat, N = 0 loops until FlowControlExit; an exit
//   lets the pass that plays finish, then playback goes on past e;
// - skip [s, e): plays normally; FlowControlExit inside it goes to e at once;
// - caesura at c: playback stops at c and resumes from c;
// - click [s, e) value n: a click every note of value n there (mivo_midi::ClickTrack).
// Edits for the sibling product only do not act here.
//
// Threads: the output thread (through the subclass's buffer fill), the GUI
// thread (loads, seeks, exits) and the event bus. `showControlLock` guards
// every member; public operations take it themselves (it is recursive). It is
// never held while notifications are sent, the OSC callback runs, or the
// subclass's PositionChanged_ hook runs.
class ShowControl {
public:
    ShowControl(ActiveSongNumber& activeSongNumber, mivo_midi::ShowData& showData);
    virtual ~ShowControl();
    ShowControl(const ShowControl&) = delete;
    ShowControl& operator=(const ShowControl&) = delete;

    // Back to the start of the loaded song with no flow, caesura or jump state.
    virtual bool FullReset();
    virtual bool GetConductorMode();
    virtual unsigned int GetEndTickIndex();
    virtual unsigned int GetStartTickIndex();
    // Loads the active song and its edits from the active changelog (none when no
    // changelog is active) and goes to the song's start. A prepared song that
    // still holds is taken instead of reading the changelog.
    virtual void LoadSong();
    // The active changelog changed: the loaded song's edits are read again.
    virtual void NotifyNewChangeLog();
    // The output stopped at the pending caesura: the position becomes the
    // caesura's tick, from which playback resumes.
    virtual void OnCaesuraStop();
    // The GUI position source restarts at the show position.
    virtual void ResetGuiUpdate();
    // Moves the position (clamped to the song) and forgets the flow state.
    // Returns false when a caesura lies at the new position (it is then pending
    // and the jump-to-caesura flag is set), true otherwise.
    virtual bool Seek(unsigned int tick);
    // Level factor of the song at a tick (no volume edits exist: 1).
    virtual double VolumeAtTick(const std::string& trackName, unsigned int tick);
    virtual double VolumeAtTick(unsigned int tick);
    virtual void ReceivedSeekFromUser();

    // Forgets a pending or passed caesura before a user seek to `tick`.
    void ResetCaesuraState(unsigned int tick);
    double ConvertTickIndexToSeconds(unsigned int tick);
    unsigned int GetTickIndex();
    // The marker before the position, else the song's start.
    unsigned int GetSeekLeft();
    // The marker after the position; throws mivo_ext::NoNextMarker when none.
    unsigned int GetSeekRight();
    // The same from `from` (the position the user sees, which playback's own
    // position runs ahead of while buffers are filled).
    unsigned int GetSeekLeft(unsigned int from);
    unsigned int GetSeekRight(unsigned int from);
    // The first bar line after `from` that playback reaches (none inside a cut,
    // none past the song's end); none when there is no such bar.
    std::optional<unsigned int> GetBarAfter(unsigned int from);
    // The last bar line before `from` that playback reaches, else the song's start.
    unsigned int GetBarBefore(unsigned int from);
    bool HasPendingCaesura();
    unsigned int GetCaesuraTickIndex();
    bool HasCaesuraAtTickIndex(unsigned int tick);
    unsigned int GetLastSeekTickIndex();
    unsigned int GetPreJumpTickIndex();
    unsigned int GetLastJumpTargetTickIndex();
    bool GetJump();
    void ClearJump();
    bool GetFermataCanceledCaesura();
    bool GetJumpToCaesura();
    bool IsAttacca();
    unsigned int GetMinStartTickIndex();
    // "Exit": leaves the skip the position is in at once, or ends the vamp it is
    // in after the pass that plays. Anywhere else it does nothing.
    void FlowControlExit();
    // The song an attacca of the loaded song runs into is read ahead
    // (PreparedSong): when the loaded song is attacca-bound and no prepared song
    // after it holds, prepares it (PrepareSongAfter) and returns true.
    bool PrepareSongAfterIfDue();
    // Reads which song follows `current` and that song's log, for LoadSong and
    // GetPreparedSongAfter to take. Never waits for the changelog: false when a
    // writer holds it or none is active (the caller tries again later).
    bool PrepareSongAfter(const std::string& current);
    // A prepared song after `current` holds: `next` gets its number (none: the
    // show ends after `current`).
    bool GetPreparedSongAfter(const std::string& current, std::optional<std::string>& next);
    // Where OSC cues go when playback passes them (null: nowhere).
    void SetOscCallback(std::shared_ptr<mivo::PlayerOscCallback> callback);
    // The output tells that the tick of a cue booked into a buffer sounds now.
    // An OSC cue (TriggerOsc_) goes, while playing, to the OSC callback to be
    // sent at once, else (playback stopped just then) to its queue, which holds
    // it until playback resumes. A flow status (BookHeldFlowStatuses_) goes to
    // the GUI unless the position was set anew since it was booked. A cue the
    // output dropped before its tick sounded is never told. Any thread; it
    // never takes showControlLock, which a load may hold a while.
    void CueSounded(std::uint32_t id, bool playing);
    // Song seconds at `tick` and one MIDI clock later.
    std::pair<double, double> GetTimeCodeSecondsPair(unsigned int tick);
    // The flow-control status last sent ("" when none).
    std::pair<std::string, int> GetFlowControlStatus();

    // The loaded song (null before the first load). Songs never change once read.
    const mivo_midi::SongData* GetSongData();
    mivo_midi::ShowData& GetShowData() { return showData_; }
    ActiveSongNumber& GetActiveSongNumber() { return activeSongNumber_; }
    // Edits of the loaded song that change how it sounds.
    std::vector<mivo_midi::TempoScaleRegion> GetTempoScaleRegions();
    std::vector<mivo_midi::TranspositionRegion> GetTranspositionRegions();
    // The click's resolution regions of the loaded song (note values).
    std::vector<mivo_midi::ClickRegion> GetClickRegions();
    // Tick of the last marker at or before `tick`, if any.
    bool GetMarkerAtOrBefore(unsigned int tick, unsigned int* markerTick);

protected:
    // Sends "ClearPickupBeat", which empties the banner's label whatever it
    // showed, then the flow status the song is in again (a repeat's pass, a
    // caesura), so that pressing Play never blanks a counter that still holds.
    void SendClearPickupBeat();
    virtual void ResetControlVariables();
    // The newest entry of the caesura countdown stack; std::logic_error when empty.
    virtual const CountdownCaesura& GetCaesuraCountdown();
    virtual unsigned int GetFirstCaesuraStackTickIndex();
    virtual void FinishLoadingSongLog_();
    virtual unsigned int GetCaesuraTickIndexAlignedWithClock(unsigned int tick);
    virtual void LoadStartAndEndTickIndices();
    // Takes a jump: the position becomes `tick`. `lock` holds showControlLock;
    // it is held again on return.
    virtual void SetJump(unsigned int tick, const kit::LockInterface& lock, bool userJump);
    // What a subclass prepares of a song read ahead (its stream, say); runs on the
    // preparing thread without showControlLock, before the song is kept.
    virtual void PrepareSongExtras_(const PreparedSong& song);
    // The position was set from outside the clock advance (seek, caesura stop):
    // a subclass moves what follows the position. Called without the lock.
    virtual void PositionChanged_(unsigned int tick);

    // One step of playback through the loaded song's flow plan (FlowAdvance.h;
    // jumps end at the song's end whatever the request's jumpLimit). The caller
    // holds showControlLock and sends the returned statuses with
    // SendFlowStatuses once it has released it.
    FlowAdvance AdvanceFlowLocked(const FlowAdvanceRequest& request);
    // Sends each status the GUI does not have yet (flow-control label, vamp
    // on/off), or holds it for the buffer this thread fills (below). Called
    // without showControlLock.
    void SendFlowStatuses(const std::vector<FlowStatusChange>& statuses);
    // The banner follows what is heard: from HoldFlowStatuses_ on, the statuses
    // this thread sends (the fill's steps, an attacca's load) are held, and
    // BookHeldFlowStatuses_ books each change as a cue of the buffer at its tick
    // (never before the buffer's own), to be shown when that tick sounds
    // (CueSounded). Statuses of other threads (seeks, loads, a caesura stop) are
    // sent at once, and a cue booked before one of them is not shown.
    void HoldFlowStatuses_();
    void BookHeldFlowStatuses_(mivo_midi::MidiBuffer& buffer);
    // A status heard now that no booked buffer brings (the conductor's hold
    // before a caesura): shown at once, keeping what is booked after it.
    void SendStatusHeardNow_(const FlowStatus& status);
    // Single steps of the flow for a subclass that moves the position itself
    // (AdvanceFlowLocked does all three in order). Each takes the lock itself.
    // Drops the loop events the position has reached and sends the flow-control
    // status when it changed.
    void ProcessLoopEventsAtCurrentTickIndex();
    // A skip the position has left is done with (its exit request is dropped).
    void DoExpireFermata();
    // Looks for the next control event in [from, to) and leaves it in
    // controlEventScan; flow state settled by the found event is updated.
    void FindNextControlEventOnAdvance(unsigned int from, unsigned int to);
    // (a caesura lies at tick, tick).
    std::pair<bool, unsigned int> FindNextControlEventOnSeek(unsigned int tick, bool userSeek);
    // Books the OSC cues in [from, to] into the buffer being filled, each at its
    // tick: the output tells it when that tick sounds (CueSounded), not when
    // the buffer is filled, a look-ahead earlier. `delayMs` is added then.
    void TriggerOsc_(unsigned int from, unsigned int to, int delayMs, mivo_midi::MidiBuffer& buffer);
    // OSC cues are to be handed over while playback passes them.
    bool GetOscEnabled();
    // The pending caesura now lies at `tick` (a subclass aligns it with its clock).
    void SetCaesuraTickIndex(unsigned int tick);
    void ClearJumpToCaesura();
    // The show's ticks per quarter note / 24, at least 1.
    unsigned int ShowTicksPerClock() const;

    // Guards all state of the show control and its subclasses (recursive: the
    // public operations take it themselves and may be called with it held).
    std::recursive_mutex showControlLock;
    // Under showControlLock: what FindNextControlEventOnAdvance found last.
    ControlEventScan controlEventScan;

private:
    void ReadSongLog_(const std::string& songNumber, const mivo_midi::SongData& song);
    // The prepared song into `taken`, if it is `songNumber`, was read whole and
    // still holds; none is kept after.
    bool TakePreparedSong_(const std::string& songNumber, PreparedSong& taken);
    bool PreparedHoldsLocked(const std::string& current) const;
    void RestartFlowLocked(unsigned int tick);
    unsigned int AlignDown(unsigned int tick) const;
    // A cut of the loaded song holds the tick (showControlLock held).
    bool IsCutLocked(unsigned int tick) const;
    // The status at the position, sent or held (SendFlowStatuses).
    void SendStatusIfChanged();
    void SendOrHoldStatus_(const FlowStatusChange& change);
    // Sends what the GUI does not have yet of `status`. One booked in a buffer
    // carries the generation it was booked in, and is dropped when a status
    // was sent at once since; one sent at once starts a new generation.
    void SendStatus_(const FlowStatus& status, std::optional<std::uint64_t> bookedIn);
    // Under cueBookMutex_: the next cue id for a buffer (never 0).
    std::uint32_t NextCueIdLocked_();

    ActiveSongNumber& activeSongNumber_;
    mivo_midi::ShowData& showData_;
    // Under showControlLock: the loaded song, its plan and where playback stands in it.
    const mivo_midi::SongData* song_ = nullptr;
    FlowPlan plan_;
    FlowState state_;
    unsigned int startTick_ = 0;
    unsigned int endTick_ = 0;
    unsigned int lastSeekTick_ = 0;
    bool attacca_ = false;
    bool jumpToCaesura_ = false;
    // Under showControlLock: the song an attacca of the loaded song runs into.
    std::optional<PreparedSong> prepared_;
    std::shared_ptr<mivo::PlayerOscCallback> oscCallback_;
    // Cues booked into buffers, until their tick sounds: slot id % size. More
    // than the cues a look-ahead holds; an older one is overwritten unsounded.
    // OSC cues and flow statuses share the ids.
    struct BookedCue {
        std::uint32_t id = 0;
        std::optional<CL::Osc> cue;
        int delayMs = 0;
        std::shared_ptr<mivo::PlayerOscCallback> callback; // the one when booked
    };
    struct BookedStatus {
        std::uint32_t id = 0;
        std::optional<FlowStatus> status;
        std::uint64_t generation = 0;
    };
    std::mutex cueBookMutex_;
    std::vector<BookedCue> oscBook_ = std::vector<BookedCue>(1024);
    std::vector<BookedStatus> statusBook_ = std::vector<BookedStatus>(256);
    std::uint32_t lastCue_ = 0;
    // Guards the status last sent, the statuses held for a fill and the
    // generation (all outside showControlLock).
    std::mutex statusMutex_;
    FlowStatus sent_;
    bool sentVamping_ = false;
    std::thread::id holdingThread_; // none: nothing is held
    std::vector<FlowStatusChange> held_;
    // The status last booked or sent at once: a fill books changes from it.
    FlowStatus booked_;
    std::uint64_t statusGeneration_ = 0;
    // Keeps the GUI's messages in the order the statuses were taken: held while
    // one is compared and sent (recursive: a listener may send again).
    std::recursive_mutex statusSendMutex_;
};
