/*
 * Drives MIDI playback of a show on top of ShowControl. It keeps three things in step as the
 * position moves: the current song's MIDI stream, a HowToPlay with MIDI-clock timing, and the
 * MidiClock. LoadSong picks the stream and seeks to the clock-aligned start. The output's thread
 * then calls FillMidiBuffer again and again; each call advances the position through AdvanceClock,
 * enqueues events and records the buffer's tick for caesura stops. The recursive showControlLock
 * guards the shared position and mode flags, and nested calls may take it again. Calls into the
 * clock, the GUI and callbacks are made after it is released.
 */
#include <mivo_midi_app_core/MidiShowControl.h>

#include <mivo_midi/TicksPerClock.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/GuiDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <algorithm>
#include <shared_mutex>
#include <stdexcept>

namespace {

using UniqueLock = std::unique_lock<std::recursive_mutex>;

} // namespace

MidiShowControl::MidiShowControl(ActiveSongNumber& activeSongNumber, mivo_midi::ShowData& showData,
    UserControls& userControls, MidiClock& clock, std::function<bool()> loadNextSongAttacca,
    std::function<bool()> seekToCaesuraStop, std::function<void()> hitCaesura)
    : ShowControl(activeSongNumber, showData)
    , clock(clock)
    , userControls(userControls)
    , loadNextSongAttacca(std::move(loadNextSongAttacca))
    , seekToCaesuraStop(std::move(seekToCaesuraStop))
    , hitCaesura(std::move(hitCaesura))
{
    // Both callbacks are registered with this object as target, which the destructor uses to
    // remove them. The hit-caesura payload is a pointer to an arming generation, or null.
    notify::callbackDispatcher.AddCallback(this, notify::names::hit_caesura,
        [this](void* armGeneration) { ProcessHitCaesura(static_cast<const std::uint64_t*>(armGeneration)); });
    notify::callbackDispatcher.AddCallback(
        this, notify::names::statusPulse, [this](void*) { ProcessConductorPulse(); });
}

MidiShowControl::~MidiShowControl()
{
    // Removes both callbacks, so neither can run on a destroyed object.
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

// --- Clock queries ---

unsigned int MidiShowControl::GetTicksPerClock()
{
    // Derived from the show's ticks per quarter note, so it changes only when the show data does.
    return mivo_midi::TicksPerMidiClock(GetShowData().GetTicksPerQuarterNote());
}

HowToPlay& MidiShowControl::GetHowToPlay()
{
    return GetHowToPlayWithMidiClock();
}

unsigned int MidiShowControl::GetStartTickIndex()
{
    std::lock_guard lock(showControlLock);
    // The song start is rounded down to a clock boundary, so playback and the clock begin on the
    // same clock.
    return GetHowToPlay().RoundDownToNearestClock(ShowControl::GetStartTickIndex());
}

unsigned int MidiShowControl::GetEndTickIndex()
{
    std::lock_guard lock(showControlLock);
    // Rounded down like the start, so the end also falls on a clock boundary.
    return GetHowToPlay().RoundDownToNearestClock(ShowControl::GetEndTickIndex());
}

unsigned int MidiShowControl::GetCaesuraTickIndexAlignedWithClock(unsigned int tick)
{
    // Takes no lock itself; each caller in this file holds showControlLock when it calls this.
    return GetHowToPlay().RoundDownToNearestClock(tick);
}

int MidiShowControl::GetClockNumber()
{
    std::lock_guard lock(showControlLock);
    return GetHowToPlay().GetClockNumber();
}

int MidiShowControl::GetClockNumberAtTickIndex(unsigned int tick)
{
    std::lock_guard lock(showControlLock);
    return GetHowToPlay().GetClockNumberAtTickIndex(tick);
}

double MidiShowControl::GetClockTime()
{
    std::lock_guard lock(showControlLock);
    return GetHowToPlay().GetClockTime();
}

// --- Song loading ---

void MidiShowControl::LoadSong()
{
    // The base loads the song first; the stream and ticks per clock are then taken for its song
    // number.
    ShowControl::LoadSong();
    {
        UniqueLock lock(showControlLock, std::defer_lock);
        ActiveSongNumber& active = GetActiveSongNumber();
        std::shared_lock songLock(active.mutex, std::defer_lock);
        // std::lock takes both locks together without deadlock, whatever order other threads take
        // them in. The song-number lock is shared, so other readers of the number are not shut
        // out.
        std::lock(lock, songLock);
        currentMidiStream = &GetMidiStreamCollection().GetMidiStream(active.songNumber);
        ticksPerClock = GetTicksPerClock();
    }
    // This seek goes through the base directly, so loading never triggers this class's arming or
    // caesura handling. The clock is then set at the new tick with pre-jump tick 0.
    SeekForLoadSong(GetStartTickIndex());
    const unsigned int tick = GetTickIndex();
    clock.SetTickIndex(tick, GetClockNumberAtTickIndex(tick), GetTicksPerClock(),
        GetHowToPlay().GetClocksPerClick(), GetHowToPlay().GetClockTime(), 0);
}

bool MidiShowControl::SeekForLoadSong(unsigned int tick)
{
    return ShowControl::Seek(tick);
}

void MidiShowControl::NotifyNewChangeLog()
{
    ShowControl::NotifyNewChangeLog();
    // This goes through this class's Seek, so a caesura at the start is handled as on any user
    // seek.
    Seek(GetStartTickIndex());
}

void MidiShowControl::FinishLoadingSongLog_()
{
    ShowControl::FinishLoadingSongLog_();
    // Without song data the HowToPlay keeps its previous song, but the clock's ticks per clock are
    // updated either way.
    if (const mivo_midi::SongData* song = GetSongData()) {
        HowToPlay& howToPlay = GetHowToPlay();
        howToPlay.LoadSong(*song);
        howToPlay.SetTempoScaleRegions(GetTempoScaleRegions());
        howToPlay.SetTranspositionRegions(GetTranspositionRegions());
    }
    clock.SetTicksPerClock(GetTicksPerClock());
}

void MidiShowControl::PrepareSongExtras_(const PreparedSong& song)
{
    MidiStreamCollection& streams = GetMidiStreamCollection();
    if (song.number && streams.HasMidiStream(*song.number)) {
        // std::min keeps the start usable if the end lies before it. The start is then rounded
        // down to a clock: start 100 with 24 ticks per clock seeks to 96.
        const unsigned int start = std::min(song.song->GetStartTick(), song.song->GetEndTick());
        streams.GetMidiStream(*song.number).Seek(start - start % ShowTicksPerClock());
    }
}

bool MidiShowControl::FullReset()
{
    // The base resets first; every MIDI-side flag and buffer record is then cleared together under
    // the lock.
    const bool result = ShowControl::FullReset();
    {
        std::lock_guard lock(showControlLock);
        ticksPerClock = GetTicksPerClock();
        lastBufferTick = 0;
        lastBufferValid_ = false;
        caesuraBufferTick.store(0);
        pickupCountdown = 0;
        expectsPickupBeat = false;
        conductorMode = false;
        conductorModeIdle = false;
        hitCaesuraInAutoPilot = false;
    }
    // Buffers filled before the reset have moved the stream on: it starts again
    // where the position now is, or those events would never play.
    PositionChanged_(GetTickIndex());
    return result;
}

void MidiShowControl::PositionChanged_(unsigned int tick)
{
    MidiStream* stream = nullptr;
    {
        std::lock_guard lock(showControlLock);
        stream = currentMidiStream;
        // The stream pointer is read under the lock and seeked after release. Marking the last
        // buffer invalid makes a caesura right after this move stop after the next fill, not at a
        // buffer from before the move.
        lastBufferValid_ = false;
    }
    if (stream) {
        stream->Seek(tick);
    }
    GetHowToPlay().SeekToTickIndex(tick);
}

// --- Stream access ---

MidiStream& MidiShowControl::GetCurrentMidiStream()
{
    std::lock_guard lock(showControlLock);
    // Every stream-access method below throws std::logic_error through this when no song has been
    // loaded.
    if (!currentMidiStream) {
        throw std::logic_error("no song is loaded");
    }
    return *currentMidiStream;
}

std::map<unsigned short, std::string> MidiShowControl::GetTrackNamesByTrackId()
{
    std::lock_guard lock(showControlLock);
    // Locking again inside GetCurrentMidiStream works because showControlLock is recursive.
    return GetCurrentMidiStream().GetTrackNamesByTrackId();
}

void MidiShowControl::FollowMidiProgramChanges()
{
    std::lock_guard lock(showControlLock);
    GetCurrentMidiStream().FollowMidiProgramChanges();
}

void MidiShowControl::SetUserProgramChange(unsigned short trackId, unsigned char program)
{
    std::lock_guard lock(showControlLock);
    GetCurrentMidiStream().SetUserProgramChange(trackId, program);
}

void MidiShowControl::SetUserProgramChanges(const std::map<unsigned short, unsigned char>& programs)
{
    std::lock_guard lock(showControlLock);
    GetCurrentMidiStream().SetUserProgramChanges(programs);
}

void MidiShowControl::SendAllNotesOffForMutedTracks()
{
    std::lock_guard lock(showControlLock);
    GetCurrentMidiStream().SendAllNotesOffForMutedTracks();
}

void MidiShowControl::SetTrackIsMuted(unsigned short trackId, bool muted)
{
    // Muting goes through the collection, not the current stream, so it needs no loaded song and
    // takes no show-control lock.
    MidiStreamCollection& streams = GetMidiStreamCollection();
    if (muted) {
        streams.MuteTrack(trackId);
    } else {
        streams.UnmuteTrack(trackId);
    }
}

void MidiShowControl::SetMutedTracks(const std::map<unsigned short, bool>& muted)
{
    GetMidiStreamCollection().SetMutedTracks(muted);
}

void MidiShowControl::SetHighSpeed()
{
    std::lock_guard lock(showControlLock);
    GetHowToPlay().SetHighSpeed();
}

// --- Clock advance and buffer fill ---

bool MidiShowControl::AdvanceClock(unsigned int ticks)
{
    // The step is worked out under the lock in one go; the clock and the GUI
    // hear of it once the lock is released.
    FlowAdvance step;
    // Jumps are turned into clock settings under the lock but applied to the clock only after
    // release, in the order the moves happened.
    std::vector<ClockJump> jumps;
    double caesuraClockTime = 0.0;
    int caesuraClocksPerClick = 0;
    unsigned int caesuraTick = 0;
    double positionClockTime = 0.0;
    {
        std::lock_guard lock(showControlLock);
        HowToPlayWithMidiClock& howToPlay = GetHowToPlayWithMidiClock();
        FlowAdvanceRequest request;
        request.ticks = ticks;
        request.ticksPerClock = ticksPerClock;
        request.clockGrid = howToPlay.GetTicksPerClock();
        request.endTick = GetEndTickIndex();
        request.conductorMode = GetConductorMode();
        step = AdvanceFlowLocked(request);
        // Each move is replayed into the HowToPlay. A jump also reseeks the stream; any other move
        // only updates the tick.
        for (const FlowMove& move : step.moves) {
            if (move.kind == FlowMove::Kind::Jump) {
                jumps.push_back(CarryJumpLocked(move.tick, move.from));
            } else {
                howToPlay.UpdateToTickIndex(move.tick);
            }
        }
        // At a caesura, the resume timing is taken from the tick the flow stopped from. Otherwise
        // a settled step brings the HowToPlay to the new position.
        if (step.caesura) {
            caesuraTick = GetTickIndex();
            howToPlay.GetCaesuraResumeParams(step.caesuraFrom, &caesuraClockTime, &caesuraClocksPerClick);
        } else if (step.settled) {
            howToPlay.UpdateToTickIndex(GetTickIndex());
        }
        positionClockTime = howToPlay.GetClockTime();
    }
    for (const ClockJump& jump : jumps) {
        clock.SetTickIndex(jump.tick, jump.clockNumber, GetTicksPerClock(), jump.clocksPerClick,
            jump.clockTime, jump.preJumpTick);
    }
    if (!jumps.empty()) {
        // Moves after the last jump have set the clock's rate of the position.
        clock.SetPositionClockTime(positionClockTime);
    }
    if (step.caesura) {
        clock.SetCaesura(caesuraTick, caesuraClockTime, caesuraClocksPerClick);
    }
    SendFlowStatuses(step.statuses);
    // Tells whether playback goes on; FillMidiBufferHeld_ treats false as the song's end or an
    // attacca point.
    return step.playing;
}

void MidiShowControl::FillMidiBuffer(MidiBuffer& buffer)
{
    // The banner changes when the buffer sounds, a look-ahead after this fill.
    HoldFlowStatuses_();
    // Held statuses are booked onto the buffer even when the fill throws, so none are lost; the
    // exception then continues.
    try {
        FillMidiBufferHeld_(buffer);
    } catch (...) {
        BookHeldFlowStatuses_(buffer);
        throw;
    }
    BookHeldFlowStatuses_(buffer);
}

void MidiShowControl::FillMidiBufferHeld_(MidiBuffer& buffer)
{
    if (ShouldStopForCaesura()) {
        // Returns without marking data: at a pending caesura outside conductor mode, nothing more
        // is played.
        return;
    }
    UniqueLock lock(showControlLock);
    unsigned int start = GetTickIndex();
    bool enteredAttacca = false;
    // Released before AdvanceClock, which takes the lock itself and then talks to the clock and
    // GUI outside it.
    lock.unlock();
    if (!AdvanceClock(0)) {
        lock.lock();
        // Not playing and no attacca means the buffer is marked as the last one and gets no
        // events.
        if (!IsAttacca()) {
            buffer.SetIsLastBuffer(true);
            buffer.SetHasData(true);
            return;
        }
        MidiStream* stream = currentMidiStream;
        const int transposition = GetHowToPlay().GetTranspositionValue();
        lock.unlock();
        if (stream) {
            // Notes still sounding from the finished song are turned off, with its transposition,
            // before the next song replaces the stream.
            stream->AllNotesOff(static_cast<signed char>(transposition), buffer);
        }
        if (!loadNextSongAttacca()) {
            buffer.SetIsLastBuffer(true);
            buffer.SetHasData(true);
            return;
        }
        // The new song's position becomes the start, and a zero-tick advance sets the clock for
        // it.
        start = GetTickIndex();
        AdvanceClock(0);
        enteredAttacca = true;
    }
    lock.lock();
    if (HasPendingCaesura()) {
        // The output stops after the buffer before the caesura; right after a
        // seek there is none, so it stops after this one.
        caesuraBufferTick.store(lastBufferValid_ ? lastBufferTick : start);
        lock.unlock();
        if (!AdvanceClock(0)) {
            buffer.SetIsLastBuffer(true);
            buffer.SetHasData(true);
            return;
        }
        lock.lock();
    }
    const bool jumped = GetJump();
    // Read and cleared under one lock hold, so each jump affects exactly one fill.
    ClearJump();
    const auto [first, second] = GetHowToPlay().GetTranspositionPair();
    const unsigned int upTo = GetTickIndex();
    const bool atSongStart = start == GetStartTickIndex();
    MidiStream* stream = currentMidiStream;
    lock.unlock();
    if (stream) {
        const auto t1 = static_cast<signed char>(first);
        const auto t2 = static_cast<signed char>(second);
        // The first matching case wins: an attacca entry, the first buffer, a user transposition
        // change, unchanged transposition with no jump, and otherwise the persistence variant,
        // which is given both transpositions and the jump flag.
        if (enteredAttacca) {
            stream->EnqueueAttacca(upTo, t1, buffer);
            buffer.SetStartsSong(true);
        } else if (buffer.GetIsFirstBuffer()) {
            // Only the first buffer uses the second transposition of the pair.
            stream->EnqueueInitialEvents(upTo, t2, buffer);
            // A refill that went back to the start of a song entered by attacca
            // starts it anew: a later refill never goes back before it either.
            buffer.SetStartsSong(atSongStart);
        } else if (userControls.GetTranspositionChanged()) {
            stream->EnqueueEvents(upTo, t1, buffer, true);
        } else if (first == second && !jumped) {
            stream->EnqueueEvents(upTo, t1, buffer, false);
        } else {
            stream->EnqueueEventsWithPersistence(upTo, t1, t2, buffer, jumped);
        }
    }
    if (jumped) {
        // After a jump, the buffer is stamped with the jump target instead of the tick the fill
        // began at.
        start = GetLastJumpTargetTickIndex();
    }
    lock.lock();
    buffer.SetTickIndex(start);
    // lastBufferTick and its validity feed the caesura stop of a later fill. lastBufferEnd_ is
    // returned by GetLastBufferEndTickIndex as this buffer's end.
    lastBufferTick = start;
    lastBufferValid_ = true;
    lastBufferEnd_ = upTo;
    buffer.SetClockNumber(GetHowToPlay().GetClockNumberAtTickIndex(start));
    buffer.SetClocksPerClick(GetHowToPlay().GetClocksPerClickAtTickIndex(start));
    const auto [seconds, nextSeconds] = GetTimeCodeSecondsPair(start);
    buffer.SetTimeCodeSeconds(seconds);
    buffer.SetNextTimeCodeSeconds(nextSeconds);
    const bool triggerOsc = GetOscEnabled();
    lock.unlock();
    // A hook called after the lock is released, once the buffer's tick and clock fields are set;
    // here it does nothing.
    DoExtraBufferSettings_(buffer);
    // Only a buffer that moved forward has cues: `upTo - 1` would wrap below `start`.
    if (triggerOsc && upTo > start) {
        TriggerOsc_(start, upTo - 1, 0, buffer);
    }
    if (!enteredAttacca) {
        // Not in the fill that has just swapped a prepared song in: that one
        // stays as light as the others.
        PrepareSongAfterIfDue();
    }
    // Each exit except the caesura stop at the top marks the buffer as having data.
    buffer.SetHasData(true);
}

void MidiShowControl::DoExtraBufferSettings_(MidiBuffer&) { }

unsigned int MidiShowControl::GetLastBufferEndTickIndex()
{
    std::lock_guard lock(showControlLock);
    return lastBufferEnd_;
}

// --- Conductor mode ---

bool MidiShowControl::GetConductorMode()
{
    std::lock_guard lock(showControlLock);
    return conductorMode;
}

bool MidiShowControl::GetConductorModeIdle()
{
    std::lock_guard lock(showControlLock);
    return conductorModeIdle;
}

bool MidiShowControl::IsWaitingForConductor()
{
    std::lock_guard lock(showControlLock);
    // Waiting means conductor mode is on and idle, as ArmPlayback leaves it.
    return conductorMode && conductorModeIdle;
}

void MidiShowControl::SetConductorMode(bool on)
{
    {
        std::lock_guard lock(showControlLock);
        conductorMode = on;
    }
    // Leaving conductor mode clears the pickup-beat banner; expectsPickupBeat itself is left
    // unchanged.
    if (!on) {
        SendClearPickupBeat();
    }
}

void MidiShowControl::SetConductorModeIdle(bool idle)
{
    std::lock_guard lock(showControlLock);
    conductorModeIdle = idle;
}

void MidiShowControl::SendExpectsPickupBeat(int value)
{
    {
        std::lock_guard lock(showControlLock);
        expectsPickupBeat = true;
        pickupCountdown = 0;
    }
    notify::guiDispatcher.SendStatusFlowControl("PickupBeat", value);
}

void MidiShowControl::ClearExpectsPickupBeat()
{
    {
        std::lock_guard lock(showControlLock);
        expectsPickupBeat = false;
        pickupCountdown = 0;
    }
    SendClearPickupBeat();
}

bool MidiShowControl::GetExpectsPickupBeat()
{
    std::lock_guard lock(showControlLock);
    return expectsPickupBeat;
}

void MidiShowControl::ArmPlayback()
{
    int clocksPerClick = 0;
    double clockTime = 0.0;
    unsigned int tick = 0;
    int number = 0;
    {
        std::lock_guard lock(showControlLock);
        // These setters lock again, which works because the lock is recursive. The clock is armed
        // at the last seek's tick, clock number and timing.
        SetConductorMode(true);
        SetConductorModeIdle(true);
        clocksPerClick = GetHowToPlay().GetLastSeekClocksPerClick();
        clockTime = GetHowToPlay().GetLastSeekClockTime();
        tick = GetLastSeekTickIndex();
        number = GetClockNumberAtTickIndex(tick);
        // Under the lock with the conductor mode: a hit-caesura report of the
        // arming before must never meet the new mode with the old generation.
        clock.ArmPlayback(GetTicksPerClock(), clocksPerClick, clockTime, tick, number);
    }
}

void MidiShowControl::ProcessConductorPulse()
{
    bool cleared = false;
    {
        std::lock_guard lock(showControlLock);
        // With the countdown at 0, as both pickup setters leave it, the first pulse takes it to -1
        // and clears the banner. Nothing happens while no pickup beat is expected.
        if (expectsPickupBeat && --pickupCountdown < 0) {
            expectsPickupBeat = false;
            pickupCountdown = 0;
            cleared = true;
        }
    }
    if (cleared) {
        SendClearPickupBeat();
    }
}

// --- Caesuras ---

bool MidiShowControl::ShouldStopForCaesura()
{
    std::lock_guard lock(showControlLock);
    // Caesuras stop the output only outside conductor mode.
    return !GetConductorMode() && ShowControl::HasPendingCaesura();
}

bool MidiShowControl::CheckCaesura(unsigned int tick)
{
    // True only for the buffer whose tick FillMidiBufferHeld_ recorded: with 960 recorded, a
    // buffer at 960 stops and one at 1000 does not.
    return ShouldStopForCaesura() && tick == caesuraBufferTick.load();
}

unsigned int MidiShowControl::ProcessCaesura(unsigned int tick)
{
    unsigned int aligned = 0;
    double clockTime = 0.0;
    int clocksPerClick = 0;
    {
        std::lock_guard lock(showControlLock);
        aligned = GetCaesuraTickIndexAlignedWithClock(tick);
        GetHowToPlayWithMidiClock().GetCaesuraResumeParams(tick, &clockTime, &clocksPerClick);
    }
    // Alignment and resume timing are read under the lock; the clock is set after release, and the
    // aligned tick is returned.
    clock.SetCaesura(aligned, clockTime, clocksPerClick);
    return aligned;
}

void MidiShowControl::OnCaesuraStop()
{
    {
        std::lock_guard lock(showControlLock);
        // The caesura tick is snapped to a clock boundary before the base stops there.
        SetCaesuraTickIndex(GetCaesuraTickIndexAlignedWithClock(GetCaesuraTickIndex()));
    }
    ShowControl::OnCaesuraStop();
}

unsigned int MidiShowControl::GetFirstCaesuraStackTickIndex()
{
    std::lock_guard lock(showControlLock);
    // GetCaesuraCountdown throws std::logic_error on an empty stack.
    return GetCaesuraTickIndexAlignedWithClock(GetCaesuraCountdown().GetTickIndex());
}

void MidiShowControl::ProcessHitCaesura(const std::uint64_t* armGeneration)
{
    unsigned int tick = 0;
    {
        std::lock_guard lock(showControlLock);
        // The report comes through the output's notifier thread and may arrive
        // after the user has played on (a new arming): that caesura is behind us.
        if (armGeneration && *armGeneration != clock.GetState().armGeneration) {
            return;
        }
        // Outside conductor mode, the hit is only recorded, so that GetHitCaesuraInAutoPilot can
        // report it once.
        if (!conductorMode) {
            hitCaesuraInAutoPilot = true;
            return;
        }
        tick = GetCaesuraTickIndex();
    }
    // Called without the show-control lock: the player's binding may reach the
    // output, whose thread takes this lock while it fills buffers.
    // The clock holds before the caesura's buffer sounds: its label is shown now.
    SendStatusHeardNow_(FlowStatus { "CAESURA", 0 });
    SendExpectsPickupBeat(0);
    gui::GetGuiUpdate().SendGuiUpdateWithoutCaesura(tick);
    hitCaesura();
}

bool MidiShowControl::GetHitCaesuraInAutoPilot()
{
    std::lock_guard lock(showControlLock);
    const bool hit = hitCaesuraInAutoPilot;
    // Read and cleared together, so each hit is reported only once.
    hitCaesuraInAutoPilot = false;
    return hit;
}

void MidiShowControl::ReceivedSeekFromUser()
{
    std::lock_guard lock(showControlLock);
    // A user seek drops any autopilot hit not yet reported.
    hitCaesuraInAutoPilot = false;
}

// --- Seek and jumps ---

bool MidiShowControl::Seek(unsigned int tick)
{
    bool jumpArmed = false;
    // In conductor mode with playback armed, a seek onto a caesura first disarms playback and is
    // then treated as a jump to that caesura.
    if (GetConductorMode() && HasCaesuraAtTickIndex(tick) && clock.GetPlaybackIsArmed()) {
        clock.DisarmPlayback();
        jumpArmed = true;
    }
    // When the base returns true, this returns at once and skips all caesura handling below.
    if (ShowControl::Seek(tick)) {
        return true;
    }
    // Outside conductor mode the caller's stop hook runs, followed by OnCaesuraStop when the hook
    // returns false. In conductor mode hitCaesura runs instead. The GUI is refreshed here unless
    // the jump path below sends its own update.
    if (HasPendingCaesura()) {
        const bool conductor = GetConductorMode();
        if (!conductor) {
            if (!seekToCaesuraStop()) {
                OnCaesuraStop();
            }
        } else {
            hitCaesura();
        }
        if (!jumpArmed) {
            gui::GetGuiUpdate().UpdateOnce();
        }
        if (!conductor) {
            std::lock_guard lock(showControlLock);
            hitCaesuraInAutoPilot = true;
        }
    }
    if (jumpArmed) {
        notify::callbackDispatcher.Notify(notify::names::jumpToCaesura, nullptr);
        ClearJumpToCaesura();
        SendExpectsPickupBeat(0);
        gui::GetGuiUpdate().SendGuiUpdateWithoutCaesura(GetLastSeekTickIndex());
    }
    return false;
}

MidiShowControl::ClockJump MidiShowControl::CarryJumpLocked(unsigned int tick, unsigned int preJumpTick)
{
    // Must run with showControlLock held, and throws std::logic_error when no song is loaded. The
    // returned snapshot lets the caller set the clock after releasing the lock.
    GetCurrentMidiStream().Seek(tick);
    HowToPlay& howToPlay = GetHowToPlay();
    howToPlay.UpdateToTickIndex(tick);
    howToPlay.UpdateClockTime();
    howToPlay.UpdateClocksPerClick();
    ClockJump jump;
    jump.tick = tick;
    jump.clockNumber = howToPlay.GetClockNumberAtTickIndex(tick);
    jump.clocksPerClick = howToPlay.GetClocksPerClick();
    jump.clockTime = howToPlay.GetClockTime();
    jump.preJumpTick = preJumpTick;
    return jump;
}

void MidiShowControl::SetJump(unsigned int tick, const kit::LockInterface& lock, bool userJump)
{
    // The caller holds the lock. It is released only around the clock call and taken back, so the
    // caller still holds it on return.
    ShowControl::SetJump(tick, lock, userJump);
    const ClockJump jump = CarryJumpLocked(GetTickIndex(), GetPreJumpTickIndex());
    lock.unlock();
    clock.SetTickIndex(jump.tick, jump.clockNumber, GetTicksPerClock(), jump.clocksPerClick, jump.clockTime,
        jump.preJumpTick);
    lock.lock();
}
