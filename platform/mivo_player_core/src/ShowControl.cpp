/*
 * Keeps the play position and flow state of the active song, and answers position questions
 * (markers, bars, caesuras, cuts) under the recursive showControlLock. LoadSong takes a song from
 * ShowData and a FlowPlan read from the active changelog; the plan is a copy, so playback never
 * holds the changelog. When the song is attacca, PrepareSongAfterIfDue readies the next song's
 * plan ahead of time, keyed by the current song number and the changelog generation, and LoadSong
 * uses it if both still hold. Flow statuses reach the GUI dispatcher either at once or, on a
 * thread that called HoldFlowStatuses_, booked with OSC cues as numbered cues in a MIDI buffer.
 * CueSounded delivers each booked cue when it sounds, and each status sent at once raises
 * statusGeneration_, which voids statuses booked before it.
 */
#include <mivo_player_core/ShowControl.h>

#include <mivo_player_core/PlayerOscCallback.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <kit/Exceptions.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/mivo_ext/NoNextMarker.h>
#include <mivo_core/mivo_ext/SongOrder.h>
#include <mivo_core/notify/GuiDispatcher.h>
#include <mivo_midi/TicksPerClock.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

ShowControl::ShowControl(ActiveSongNumber& activeSongNumber, mivo_midi::ShowData& showData)
    : activeSongNumber_(activeSongNumber)
    , showData_(showData)
{
}

ShowControl::~ShowControl() = default;

unsigned int ShowControl::ShowTicksPerClock() const
{
    return mivo_midi::TicksPerMidiClock(showData_.GetTicksPerQuarterNote());
}

// Rounds down to a whole MIDI clock: with 20 ticks per clock, tick 47 gives 47 - 7 = 40.
unsigned int ShowControl::AlignDown(unsigned int tick) const
{
    return tick - tick % ShowTicksPerClock();
}

// Takes no lock: the caller holds showControlLock. The loop events are recomputed for the events
// after the new position.
void ShowControl::RestartFlowLocked(unsigned int tick)
{
    state_.tick = tick;
    lastSeekTick_ = tick;
    state_.loopEvents = LoopEventsAfter(plan_, tick);
}

// The position goes back to the song's start; the status is sent after the lock is released, and
// the result is always true.
bool ShowControl::FullReset()
{
    {
        std::lock_guard lock(showControlLock);
        ResetControlVariables();
        RestartFlowLocked(startTick_);
    }
    SendStatusIfChanged();
    return true;
}

// Always false here; FindNextControlEventOnAdvance passes it on to ScanForControlEvent.
bool ShowControl::GetConductorMode()
{
    return false;
}

unsigned int ShowControl::GetEndTickIndex()
{
    std::lock_guard lock(showControlLock);
    return endTick_;
}

unsigned int ShowControl::GetStartTickIndex()
{
    std::lock_guard lock(showControlLock);
    return startTick_;
}

// Returns 0 while no song is loaded.
unsigned int ShowControl::GetMinStartTickIndex()
{
    std::lock_guard lock(showControlLock);
    return song_ ? song_->GetMinStartTick() : 0;
}

// Order matters: the song and its bounds are set first, then the plan (prepared or read from the
// changelog), then the control state is reset at the new start tick, so the loop passes and events
// are built against the new plan.
void ShowControl::LoadSong()
{
    const std::string number = activeSongNumber_.Get();
    PreparedSong prepared;
    const bool isPrepared = TakePreparedSong_(number, prepared);
    const mivo_midi::SongData* song = isPrepared ? prepared.song : showData_.FindSong(number);
    if (!song) {
        // Thrown before song_ changes, so the previous song stays loaded; any prepared song has
        // already been dropped by TakePreparedSong_.
        throw kit::RuntimeError("the show has no song \"" + number + "\"");
    }
    {
        std::lock_guard lock(showControlLock);
        song_ = song;
        // LoadStartAndEndTickIndices takes showControlLock again, so the lock has to be recursive.
        LoadStartAndEndTickIndices();
    }
    // A prepared plan is used as it is, without reading the changelog again; only its loop passes
    // are reset against the state.
    if (isPrepared) {
        std::lock_guard lock(showControlLock);
        plan_ = std::move(prepared.plan);
        ResetLoopPasses(plan_, state_);
        attacca_ = prepared.attacca;
    } else {
        ReadSongLog_(number, *song);
    }
    {
        std::lock_guard lock(showControlLock);
        ResetControlVariables();
        RestartFlowLocked(startTick_);
    }
    FinishLoadingSongLog_();
    SendStatusIfChanged();
}

// Unlike LoadSong, the position is kept: the plan is read anew for the loaded song, and the loop
// events are rebuilt from the current tick.
void ShowControl::NotifyNewChangeLog()
{
    const mivo_midi::SongData* song = GetSongData();
    {
        // Read with the edits before these: it is read again when next due.
        std::lock_guard lock(showControlLock);
        prepared_.reset();
    }
    if (!song) {
        return;
    }
    ReadSongLog_(song->GetSongNumber(), *song);
    {
        std::lock_guard lock(showControlLock);
        ResetControlVariables();
        state_.loopEvents = LoopEventsAfter(plan_, state_.tick);
    }
    FinishLoadingSongLog_();
    SendStatusIfChanged();
}

void ShowControl::ReadSongLog_(const std::string& songNumber, const mivo_midi::SongData& song)
{
    // Read under the changelog's reader lock only; the plan is a copy, so
    // playback never touches the changelog.
    bool haveChangeLog = false;
    // The song's own default holds when no changelog can be opened.
    bool isAttacca = song.GetAttaccaDefault();
    FlowPlan plan;
    // If opening the changelog throws, haveChangeLog is still false, so the song plays with the
    // default attacca and an empty plan; an error after it opened is rethrown.
    try {
        mivo_ext::ActiveChangeLogShared active;
        haveChangeLog = true;
        const CL::ChangeLog& changelog = active.Get();
        // Only the value 1 counts as attacca.
        isAttacca = changelog.GetAttacca(songNumber) == 1;
        plan = BuildFlowPlan(changelog.FindSongLog(songNumber), ShowTicksPerClock());
    } catch (const kit::RuntimeError&) {
        if (haveChangeLog) {
            throw;
        }
    }
    // The plan and attacca are swapped in together under the lock, so readers see either the old
    // pair or the new one.
    std::lock_guard lock(showControlLock);
    plan_ = std::move(plan);
    ResetLoopPasses(plan_, state_);
    attacca_ = isAttacca;
}

// The caller holds showControlLock. A preparation holds only if it was made after this song and
// under the changelog generation now active.
bool ShowControl::PreparedHoldsLocked(const std::string& current) const
{
    return prepared_ && prepared_->after == current
        && prepared_->changeLogGeneration == mivo_ext::ActiveChangeLogGeneration();
}

// Returns false at once unless the song is attacca, a song is loaded and no valid preparation
// exists. The song number is copied and the lock released before PrepareSongAfter, which opens the
// changelog.
bool ShowControl::PrepareSongAfterIfDue()
{
    std::string current;
    {
        std::lock_guard lock(showControlLock);
        if (!attacca_ || !song_ || PreparedHoldsLocked(song_->GetSongNumber())) {
            return false;
        }
        current = song_->GetSongNumber();
    }
    return PrepareSongAfter(current);
}

// Opening the changelog with try_to_lock means the caller never waits: if the changelog is busy,
// nothing is prepared and the result is false. A song that has no successor is still stored, with
// no number, so GetPreparedSongAfter can tell that none follows.
bool ShowControl::PrepareSongAfter(const std::string& current)
{
    PreparedSong next;
    next.after = current;
    try {
        mivo_ext::ActiveChangeLogShared active(std::try_to_lock);
        if (!active.OwnsLock()) {
            return false;
        }
        const CL::ChangeLog& changelog = active.Get();
        // Read while the reader lock is held, so the plan and the generation belong to the same
        // changelog.
        next.changeLogGeneration = mivo_ext::ActiveChangeLogGeneration();
        next.number = mivo_ext::find_song_after(changelog, current);
        if (next.number) {
            next.song = showData_.FindSong(*next.number);
            if (next.song) {
                next.attacca = changelog.GetAttacca(*next.number) == 1;
                next.plan = BuildFlowPlan(changelog.FindSongLog(*next.number), ShowTicksPerClock());
            }
        }
    } catch (const std::exception&) {
        // Kept without its song: the boundary loads it as ever, and says what fails.
        next.song = nullptr;
        next.plan = FlowPlan {};
    }
    // PrepareSongExtras_ does nothing here; it is called only for a song that was found.
    if (next.song) {
        PrepareSongExtras_(next);
    }
    std::lock_guard lock(showControlLock);
    // Replaces any earlier preparation; the result is true even when no song follows.
    prepared_ = std::move(next);
    return true;
}

// False when nothing valid is prepared; otherwise next gets the prepared number, which is empty
// when no song follows.
bool ShowControl::GetPreparedSongAfter(const std::string& current, std::optional<std::string>& next)
{
    std::lock_guard lock(showControlLock);
    if (!PreparedHoldsLocked(current)) {
        return false;
    }
    next = prepared_->number;
    return true;
}

// Takes the preparation only if it has a song, matches the number and the generation is unchanged;
// in every case prepared_ is cleared, so a mismatch discards it.
bool ShowControl::TakePreparedSong_(const std::string& songNumber, PreparedSong& taken)
{
    std::lock_guard lock(showControlLock);
    const bool holds = prepared_ && prepared_->song && prepared_->number == songNumber
        && prepared_->changeLogGeneration == mivo_ext::ActiveChangeLogGeneration();
    if (holds) {
        taken = std::move(*prepared_);
    }
    prepared_.reset();
    return holds;
}

void ShowControl::PrepareSongExtras_(const PreparedSong&) { }

// Does nothing unless StopAtPendingCaesura stops the flow; the stop position then counts as the
// last seek.
void ShowControl::OnCaesuraStop()
{
    unsigned int tick = 0;
    {
        std::lock_guard lock(showControlLock);
        if (!StopAtPendingCaesura(plan_, state_)) {
            return;
        }
        tick = state_.tick;
        lastSeekTick_ = tick;
    }
    PositionChanged_(tick);
    SendStatusIfChanged();
}

void ShowControl::ResetGuiUpdate()
{
    gui::GetGuiUpdate().ResetAndSeekToTickIndex(GetTickIndex());
}

// The target is clamped to endTick_ (with an end of 9600, a seek to 12000 lands on 9600). SeekFlow
// gets both the raw and the clock-aligned tick, and the result is false when the position falls on
// a caesura.
bool ShowControl::Seek(unsigned int tick)
{
    bool caesuraHere = false;
    {
        std::lock_guard lock(showControlLock);
        tick = std::min(tick, endTick_);
        caesuraHere = SeekFlow(plan_, state_, tick, AlignDown(tick));
        if (caesuraHere) {
            // Playback waits at a caesura the user put the position on.
            jumpToCaesura_ = true;
        }
        lastSeekTick_ = tick;
    }
    PositionChanged_(tick);
    SendStatusIfChanged();
    return !caesuraHere;
}

// Always full volume here, for any song and tick.
double ShowControl::VolumeAtTick(const std::string&, unsigned int)
{
    return 1.0;
}

double ShowControl::VolumeAtTick(unsigned int)
{
    return 1.0;
}

void ShowControl::ReceivedSeekFromUser() { }

// The tick argument is not used; every caesura flag and the countdown stack are cleared.
void ShowControl::ResetCaesuraState(unsigned int)
{
    std::lock_guard lock(showControlLock);
    state_.caesuraPending = false;
    state_.caesuraCountdown.clear();
    state_.resumedCaesuraValid = false;
    state_.stoppedAtCaesura = false;
    state_.fermataCanceledCaesura = false;
    jumpToCaesura_ = false;
}

// Uses the song's own ticks per quarter note; gives 0.0 while no song is loaded.
double ShowControl::ConvertTickIndexToSeconds(unsigned int tick)
{
    const mivo_midi::SongData* song = GetSongData();
    return song ? song->GetTimeline().SecondsAt(tick, song->GetTicksPerQuarterNote()) : 0.0;
}

unsigned int ShowControl::GetTickIndex()
{
    std::lock_guard lock(showControlLock);
    return state_.tick;
}

unsigned int ShowControl::GetSeekLeft()
{
    return GetSeekLeft(GetTickIndex());
}

unsigned int ShowControl::GetSeekRight()
{
    return GetSeekRight(GetTickIndex());
}

// Markers must be sorted ascending. This finds the last marker strictly before from, never below
// startTick_: with markers 0, 960, 1920 and start 0, from 1920 gives 960 and from 960 gives 0;
// with start 1000, from 1920 gives 1000.
unsigned int ShowControl::GetSeekLeft(unsigned int from)
{
    std::lock_guard lock(showControlLock);
    const auto& markers = plan_.markers;
    auto it = std::lower_bound(markers.begin(), markers.end(), from);
    if (it == markers.begin() || *std::prev(it) < startTick_) {
        return startTick_;
    }
    return *std::prev(it);
}

// Finds the first marker strictly after from: with markers 960, 1920, from 960 gives 1920; with
// endTick_ 1500 it throws NoNextMarker instead.
unsigned int ShowControl::GetSeekRight(unsigned int from)
{
    std::lock_guard lock(showControlLock);
    const auto& markers = plan_.markers;
    auto it = std::upper_bound(markers.begin(), markers.end(), from);
    if (it == markers.end() || *it > endTick_) {
        throw mivo_ext::NoNextMarker("there is no marker after the position");
    }
    return *it;
}

// The caller holds showControlLock; it checks every cut in turn.
bool ShowControl::IsCutLocked(unsigned int tick) const
{
    return std::any_of(
        plan_.cuts.begin(), plan_.cuts.end(), [tick](const FlowRegion& cut) { return cut.Contains(tick); });
}

// The first downbeat after from that is at or past the start, outside every cut and not past the
// end; the scan relies on the grid being in tick order and gives nullopt when none qualifies.
std::optional<unsigned int> ShowControl::GetBarAfter(unsigned int from)
{
    const mivo_midi::SongData* song = GetSongData();
    if (!song) {
        return std::nullopt;
    }
    std::lock_guard lock(showControlLock);
    for (const TL::BarsBeats& b : song->GetBarsBeats()) {
        if (b.tick > endTick_) {
            break;
        }
        if (b.beat == 1 && b.tick > from && b.tick >= startTick_ && !IsCutLocked(b.tick)) {
            return b.tick;
        }
    }
    return std::nullopt;
}

// The last downbeat strictly before from, at or past the start and outside every cut; startTick_
// when none qualifies. With bars at 0, 1920, 3840 and from 3840, the result is 1920.
unsigned int ShowControl::GetBarBefore(unsigned int from)
{
    const mivo_midi::SongData* song = GetSongData();
    std::lock_guard lock(showControlLock);
    unsigned int bar = startTick_;
    if (!song) {
        return bar;
    }
    for (const TL::BarsBeats& b : song->GetBarsBeats()) {
        if (b.tick >= from || b.tick > endTick_) {
            break;
        }
        if (b.beat == 1 && b.tick >= startTick_ && !IsCutLocked(b.tick)) {
            bar = b.tick;
        }
    }
    return bar;
}

// upper_bound makes a marker exactly at tick count. markerTick may be null to test only whether
// such a marker exists.
bool ShowControl::GetMarkerAtOrBefore(unsigned int tick, unsigned int* markerTick)
{
    std::lock_guard lock(showControlLock);
    const auto& markers = plan_.markers;
    auto it = std::upper_bound(markers.begin(), markers.end(), tick);
    if (it == markers.begin()) {
        return false;
    }
    if (markerTick) {
        *markerTick = *std::prev(it);
    }
    return true;
}

bool ShowControl::HasPendingCaesura()
{
    std::lock_guard lock(showControlLock);
    return state_.caesuraPending;
}

unsigned int ShowControl::GetCaesuraTickIndex()
{
    std::lock_guard lock(showControlLock);
    return state_.caesuraTick;
}

void ShowControl::SetCaesuraTickIndex(unsigned int tick)
{
    std::lock_guard lock(showControlLock);
    state_.caesuraTick = tick;
}

// Aligned down first, so any tick within the clock that holds the caesura matches.
bool ShowControl::HasCaesuraAtTickIndex(unsigned int tick)
{
    std::lock_guard lock(showControlLock);
    return HasCaesuraAt(plan_, AlignDown(tick));
}

unsigned int ShowControl::GetLastSeekTickIndex()
{
    std::lock_guard lock(showControlLock);
    return lastSeekTick_;
}

unsigned int ShowControl::GetPreJumpTickIndex()
{
    std::lock_guard lock(showControlLock);
    return state_.preJumpTick;
}

unsigned int ShowControl::GetLastJumpTargetTickIndex()
{
    std::lock_guard lock(showControlLock);
    return state_.lastJumpTarget;
}

bool ShowControl::GetJump()
{
    std::lock_guard lock(showControlLock);
    return state_.jumped;
}

void ShowControl::ClearJump()
{
    std::lock_guard lock(showControlLock);
    state_.jumped = false;
}

bool ShowControl::GetFermataCanceledCaesura()
{
    std::lock_guard lock(showControlLock);
    return state_.fermataCanceledCaesura;
}

bool ShowControl::GetJumpToCaesura()
{
    std::lock_guard lock(showControlLock);
    return jumpToCaesura_;
}

void ShowControl::ClearJumpToCaesura()
{
    std::lock_guard lock(showControlLock);
    jumpToCaesura_ = false;
}

bool ShowControl::IsAttacca()
{
    std::lock_guard lock(showControlLock);
    return attacca_;
}

void ShowControl::FlowControlExit()
{
    std::lock_guard lock(showControlLock);
    RequestFlowExit(plan_, state_);
}

void ShowControl::SetOscCallback(std::shared_ptr<mivo::PlayerOscCallback> callback)
{
    std::lock_guard lock(showControlLock);
    oscCallback_ = std::move(callback);
}

bool ShowControl::GetOscEnabled()
{
    std::lock_guard lock(showControlLock);
    // OSC counts as enabled only with a callback set and at least one OSC cue in the plan.
    return oscCallback_ && !plan_.oscs.empty();
}

// The seconds at tick and one MIDI clock later.
std::pair<double, double> ShowControl::GetTimeCodeSecondsPair(unsigned int tick)
{
    return { ConvertTickIndexToSeconds(tick), ConvertTickIndexToSeconds(tick + ShowTicksPerClock()) };
}

std::pair<std::string, int> ShowControl::GetFlowControlStatus()
{
    // Gives the status last sent to the GUI, not the one the state now implies.
    std::lock_guard lock(statusMutex_);
    return { sent_.label, sent_.value };
}

const mivo_midi::SongData* ShowControl::GetSongData()
{
    std::lock_guard lock(showControlLock);
    return song_;
}

std::vector<mivo_midi::TempoScaleRegion> ShowControl::GetTempoScaleRegions()
{
    std::lock_guard lock(showControlLock);
    return plan_.tempoScales;
}

std::vector<mivo_midi::TranspositionRegion> ShowControl::GetTranspositionRegions()
{
    std::lock_guard lock(showControlLock);
    return plan_.transpositions;
}

std::vector<mivo_midi::ClickRegion> ShowControl::GetClickRegions()
{
    std::lock_guard lock(showControlLock);
    return plan_.clicks;
}

// Each caller may already hold showControlLock; the recursive lock lets it be taken again here.
void ShowControl::ResetControlVariables()
{
    std::lock_guard lock(showControlLock);
    // Everything but the position goes back to its start.
    const unsigned int tick = state_.tick;
    state_ = FlowState {};
    state_.tick = tick;
    // Loop passes are rebuilt after the fresh state, so they match the current plan.
    ResetLoopPasses(plan_, state_);
    jumpToCaesura_ = false;
}

// Throws std::logic_error on an empty stack; otherwise gives the last element, the top of the
// stack.
const CountdownCaesura& ShowControl::GetCaesuraCountdown()
{
    std::lock_guard lock(showControlLock);
    if (state_.caesuraCountdown.empty()) {
        throw std::logic_error("the caesura countdown stack is empty");
    }
    return state_.caesuraCountdown.back();
}

// GetCaesuraCountdown takes showControlLock again and throws when the stack is empty.
unsigned int ShowControl::GetFirstCaesuraStackTickIndex()
{
    std::lock_guard lock(showControlLock);
    return GetCaesuraTickIndexAlignedWithClock(GetCaesuraCountdown().GetTickIndex());
}

void ShowControl::FinishLoadingSongLog_() { }

unsigned int ShowControl::GetCaesuraTickIndexAlignedWithClock(unsigned int tick)
{
    return AlignDown(tick);
}

// The start is never later than the end: a start of 5000 with an end of 4000 gives 4000. Both are
// 0 while no song is loaded.
void ShowControl::LoadStartAndEndTickIndices()
{
    std::lock_guard lock(showControlLock);
    startTick_ = song_ ? std::min(song_->GetStartTick(), song_->GetEndTick()) : 0;
    endTick_ = song_ ? song_->GetEndTick() : 0;
}

// The lock interface and the flag are not used; the jump target is bounded by endTick_.
void ShowControl::SetJump(unsigned int tick, const kit::LockInterface&, bool)
{
    // The caller holds showControlLock (recursive): the state is ours here.
    TakeJump(plan_, state_, tick, endTick_);
}

void ShowControl::PositionChanged_(unsigned int) { }

// Takes no lock itself; it reads plan_ and state_. The caller's request is copied, so only the
// copy gets the song's end tick as jumpLimit.
FlowAdvance ShowControl::AdvanceFlowLocked(const FlowAdvanceRequest& request)
{
    FlowAdvanceRequest inSong = request;
    inSong.jumpLimit = endTick_;
    return AdvanceFlow(plan_, state_, inSong);
}

// Each change goes through SendOrHoldStatus_, so on a holding thread they are queued in order.
void ShowControl::SendFlowStatuses(const std::vector<FlowStatusChange>& statuses)
{
    for (const FlowStatusChange& change : statuses) {
        SendOrHoldStatus_(change);
    }
}

// From here on, statuses sent on this thread are held until BookHeldFlowStatuses_. Only one thread
// can hold at a time, and anything held before is discarded.
void ShowControl::HoldFlowStatuses_()
{
    std::lock_guard lock(statusMutex_);
    holdingThread_ = std::this_thread::get_id();
    held_.clear();
}

// Ends holding. A held status equal to the last one booked or sent is skipped; each other status
// becomes a cue, and cue ticks never go backwards: with a buffer at tick 100 and changes at 90,
// 150 and 120, the cues fall at 100, 150 and 150. Each cue keeps the generation read here, so a
// later direct send voids it.
void ShowControl::BookHeldFlowStatuses_(mivo_midi::MidiBuffer& buffer)
{
    std::vector<FlowStatusChange> changes;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(statusMutex_);
        holdingThread_ = {};
        generation = statusGeneration_;
        for (FlowStatusChange& change : held_) {
            if (change.status != booked_) {
                booked_ = change.status;
                changes.push_back(std::move(change));
            }
        }
        held_.clear();
    }
    if (changes.empty()) {
        return;
    }
    std::lock_guard book(cueBookMutex_);
    // In the order they were taken: a status of the song an attacca left, at
    // its end, comes before the next song's at its start.
    unsigned int tick = buffer.GetTickIndex();
    for (FlowStatusChange& change : changes) {
        tick = std::max(tick, change.tick);
        const std::uint32_t id = NextCueIdLocked_();
        // Slots are reused in a ring: a slot is overwritten once statusBook_.size() more ids are
        // issued, and CueSounded then finds a different id there.
        BookedStatus& slot = statusBook_[id % statusBook_.size()];
        slot.id = id;
        slot.status = std::move(change.status);
        slot.generation = generation;
        buffer.AddCue(tick, id);
    }
}

// Sent with the current generation, as a booked status would be: it neither raises the generation
// nor changes booked_, so cues booked earlier stay valid.
void ShowControl::SendStatusHeardNow_(const FlowStatus& status)
{
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(statusMutex_);
        generation = statusGeneration_;
    }
    SendStatus_(status, generation);
}

// The caller holds cueBookMutex_. OSC cues and statuses draw from this one counter, so a live id
// sits in only one of the two books.
std::uint32_t ShowControl::NextCueIdLocked_()
{
    // 0 is no cue to the buffer.
    return ++lastCue_ == 0 ? ++lastCue_ : lastCue_;
}

// The second argument is not used; the tick is given back unchanged, with whether a caesura lies
// at its clock.
std::pair<bool, unsigned int> ShowControl::FindNextControlEventOnSeek(unsigned int tick, bool)
{
    std::lock_guard lock(showControlLock);
    return { HasCaesuraAt(plan_, AlignDown(tick)), tick };
}

// Books every OSC cue whose start lies in [from, to], both ends included, at its own start tick; a
// negative delay becomes 0. The callback is copied under showControlLock so that booking needs
// only cueBookMutex_.
void ShowControl::TriggerOsc_(unsigned int from, unsigned int to, int delayMs, mivo_midi::MidiBuffer& buffer)
{
    std::vector<CL::Osc> due;
    std::shared_ptr<mivo::PlayerOscCallback> callback;
    {
        std::lock_guard lock(showControlLock);
        if (!oscCallback_ || from > to) {
            return;
        }
        callback = oscCallback_;
        for (const CL::Osc& cue : plan_.oscs) {
            if (cue.start() >= from && cue.start() <= to) {
                due.push_back(cue);
            }
        }
    }
    std::lock_guard book(cueBookMutex_);
    for (CL::Osc& cue : due) {
        const std::uint32_t id = NextCueIdLocked_();
        const unsigned int tick = cue.start();
        BookedCue& slot = oscBook_[id % oscBook_.size()];
        slot.id = id;
        slot.cue = std::move(cue);
        slot.delayMs = std::max(0, delayMs);
        slot.callback = callback;
        buffer.AddCue(tick, id);
    }
}

// Runs when the buffer reaches a booked cue. The entry is taken out of its slot, so each id acts
// at most once, and it is delivered after cueBookMutex_ is released. A status is sent with the
// generation it was booked under; an OSC cue is executed while playing and queued otherwise.
void ShowControl::CueSounded(std::uint32_t id, bool playing)
{
    std::optional<CL::Osc> cue;
    std::optional<FlowStatus> status;
    std::uint64_t generation = 0;
    int delayMs = 0;
    std::shared_ptr<mivo::PlayerOscCallback> callback;
    {
        std::lock_guard book(cueBookMutex_);
        BookedCue& slot = oscBook_[id % oscBook_.size()];
        BookedStatus& statusSlot = statusBook_[id % statusBook_.size()];
        if (slot.id == id && slot.cue) {
            cue = std::move(slot.cue);
            slot.cue.reset();
            delayMs = slot.delayMs;
            callback = std::move(slot.callback);
        } else if (statusSlot.id == id && statusSlot.status) {
            status = std::move(statusSlot.status);
            statusSlot.status.reset();
            generation = statusSlot.generation;
        } else {
            return; // overwritten by later bookings
        }
    }
    if (status) {
        // Shown also when playback stopped just as it sounded: it was heard.
        SendStatus_(*status, generation);
    } else if (playing) {
        callback->ExecuteEvent(*cue, static_cast<unsigned int>(delayMs));
    } else {
        callback->EnqueueEvent(*cue, static_cast<unsigned int>(delayMs));
    }
}

// Only state_ is involved; the status is sent after the lock is released.
void ShowControl::ProcessLoopEventsAtCurrentTickIndex()
{
    {
        std::lock_guard lock(showControlLock);
        PassLoopEvents(state_);
    }
    SendStatusIfChanged();
}

void ShowControl::DoExpireFermata()
{
    std::lock_guard lock(showControlLock);
    ExpireSkipExit(plan_, state_);
}

// GetConductorMode is read before the lock is taken. The scan result is kept in controlEventScan
// for the caller to read.
void ShowControl::FindNextControlEventOnAdvance(unsigned int from, unsigned int to)
{
    const bool conductorMode = GetConductorMode();
    std::lock_guard lock(showControlLock);
    controlEventScan = ScanForControlEvent(plan_, state_, from, to, conductorMode);
}

// The status is worked out under showControlLock, then sent or held outside it; SendStatus_
// notifies the GUI only when it differs from what was last sent.
void ShowControl::SendStatusIfChanged()
{
    FlowStatusChange change;
    {
        std::lock_guard lock(showControlLock);
        change.status = FlowStatusAt(plan_, state_);
        change.tick = state_.tick;
    }
    SendOrHoldStatus_(change);
}

// Away from the holding thread, the send has no booking generation, so it raises statusGeneration_
// and voids every status booked but not yet sounded.
void ShowControl::SendOrHoldStatus_(const FlowStatusChange& change)
{
    {
        std::lock_guard lock(statusMutex_);
        if (holdingThread_ == std::this_thread::get_id()) {
            held_.push_back(change);
            return;
        }
    }
    SendStatus_(change.status, std::nullopt);
}

// statusSendMutex_ keeps this from interleaving with SendStatus_. After the clear, the status last
// shown is sent again, unless no label has been sent yet.
void ShowControl::SendClearPickupBeat()
{
    std::lock_guard order(statusSendMutex_);
    FlowStatus shown;
    {
        std::lock_guard lock(statusMutex_);
        shown = sent_;
    }
    notify::guiDispatcher.SendStatusFlowControl("ClearPickupBeat", 0);
    if (!shown.label.empty()) {
        notify::guiDispatcher.SendStatusFlowControl(shown.label, shown.value);
    }
}

// statusSendMutex_ is held across the GUI calls, so two threads cannot send their messages in an
// order different from the order in which sent_ was updated.
void ShowControl::SendStatus_(const FlowStatus& status, std::optional<std::uint64_t> bookedIn)
{
    const bool vamping = status.label == "VAMP";
    bool sendLabel = false;
    bool sendVamp = false;
    std::lock_guard order(statusSendMutex_);
    {
        std::lock_guard lock(statusMutex_);
        // A booked status is dropped when any direct send has come after its booking.
        if (bookedIn) {
            if (*bookedIn != statusGeneration_) {
                return; // the position was set anew after it was booked
            }
        } else {
            ++statusGeneration_;
            booked_ = status;
        }
        sendLabel = status != sent_;
        sendVamp = vamping != sentVamping_;
        sent_ = status;
        sentVamping_ = vamping;
    }
    // Vamp on comes before the label and vamp off after it: moving to "VAMP" sends VampOn then the
    // label; leaving it sends the new label then VampOff.
    if (sendVamp && vamping) {
        notify::guiDispatcher.SendVampOn();
    }
    if (sendLabel) {
        notify::guiDispatcher.SendStatusFlowControl(status.label, status.value);
    }
    if (sendVamp && !vamping) {
        notify::guiDispatcher.SendVampOff();
    }
}
