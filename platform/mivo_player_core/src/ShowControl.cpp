#include <mivo_player_core/ShowControl.h>

#include <gui/GuiUpdate.h>
#include <mivo/PlayerOscCallback.h>

#include <CL/ChangeLog.h>
#include <CL/SongLog.h>
#include <kit/Exceptions.h>
#include <mivo_ext/ActiveChangeLog.h>
#include <mivo_ext/NoNextMarker.h>
#include <notify/GuiDispatcher.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

struct ShowControl::Plan {
    std::vector<FlowRegion> cuts;
    std::vector<FlowRegion> loops; // vamps and repeats
    std::vector<FlowRegion> skips;
    std::vector<unsigned int> caesuras; // aligned, ascending, unique
    std::vector<unsigned int> markers; // ascending
    std::vector<CL::Osc> oscs; // by tick
    std::vector<mivo_midi::TempoScaleRegion> tempoScales;
    std::vector<mivo_midi::TranspositionRegion> transpositions;
    std::vector<mivo_midi::ClickRegion> clicks;
};

ShowControl::ShowControl(ActiveSongNumber& activeSongNumber, mivo_midi::ShowData& showData)
    : activeSongNumber(activeSongNumber)
    , showData(showData)
    , plan_(std::make_unique<Plan>())
{
}

ShowControl::~ShowControl() = default;

unsigned int ShowControl::ShowTicksPerClock() const
{
    return std::max(1u, static_cast<unsigned int>(showData.GetTicksPerQuarterNote()) / 24u);
}

unsigned int ShowControl::AlignDown(unsigned int tick) const
{
    return tick - tick % ShowTicksPerClock();
}

bool ShowControl::FullReset()
{
    {
        std::lock_guard lock(showControlLock);
        ResetControlVariables();
        currentTickIndex = startTick_;
        lastSeekTick_ = startTick_;
        RebuildLoopEventsLocked(currentTickIndex);
    }
    SendStatusIfChanged();
    return true;
}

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

unsigned int ShowControl::GetMinStartTickIndex()
{
    std::lock_guard lock(showControlLock);
    return song_ ? song_->GetMinStartTick() : 0;
}

void ShowControl::LoadSong()
{
    const std::string number = activeSongNumber.Get();
    const mivo_midi::SongData* song = showData.FindSong(number);
    if (!song) {
        throw kit::RuntimeError("the show has no song \"" + number + "\"");
    }
    {
        std::lock_guard lock(showControlLock);
        song_ = song;
        LoadStartAndEndTickIndices();
    }
    ReadSongLog_(number, *song);
    {
        std::lock_guard lock(showControlLock);
        ResetControlVariables();
        currentTickIndex = startTick_;
        lastSeekTick_ = startTick_;
        RebuildLoopEventsLocked(currentTickIndex);
    }
    FinishLoadingSongLog_();
    SendStatusIfChanged();
}

void ShowControl::NotifyNewChangeLog()
{
    const mivo_midi::SongData* song = GetSongData();
    if (!song) {
        return;
    }
    ReadSongLog_(song->GetSongNumber(), *song);
    {
        std::lock_guard lock(showControlLock);
        ResetControlVariables();
        RebuildLoopEventsLocked(currentTickIndex);
    }
    FinishLoadingSongLog_();
    SendStatusIfChanged();
}

void ShowControl::ReadSongLog_(const std::string& songNumber, const mivo_midi::SongData& song)
{
    // Read under the changelog's reader lock only; the plan is a copy, so the
    // output thread never touches the changelog while it plays.
    bool haveChangeLog = false;
    bool isAttacca = song.GetAttaccaDefault();
    Plan fresh;
    try {
        mivo_ext::ActiveChangeLogShared active;
        haveChangeLog = true;
        const CL::ChangeLog& changelog = active.Get();
        isAttacca = changelog.GetAttacca(songNumber) == 1;
        std::lock_guard lock(showControlLock);
        BuildPlanLocked(changelog.FindSongLog(songNumber));
        attacca = isAttacca;
    } catch (const kit::RuntimeError&) {
        if (haveChangeLog) {
            throw;
        }
    }
    if (!haveChangeLog) {
        std::lock_guard lock(showControlLock);
        BuildPlanLocked(nullptr);
        attacca = isAttacca;
    }
}

void ShowControl::BuildPlanLocked(const CL::SongLog* songLog)
{
    auto plan = std::make_unique<Plan>();
    if (songLog) {
        auto region = [this](const cmn::MivoEvent& e, int count) {
            FlowRegion r;
            r.code = e.code();
            r.start = AlignDown(e.start());
            r.end = AlignDown(e.end());
            r.count = count;
            r.eventId = e.EventId();
            return r;
        };
        for (const auto* e : songLog->GetCuts()) {
            if (e->AppliesToThisProduct() && AlignDown(e->end()) > AlignDown(e->start())) {
                plan->cuts.push_back(region(*e, 0));
            }
        }
        for (const auto* e : songLog->GetVamps()) {
            if (e->AppliesToThisProduct() && AlignDown(e->end()) > AlignDown(e->start())) {
                plan->loops.push_back(region(*e, std::max(0, e->int_value())));
            }
        }
        for (const auto* e : songLog->GetRepeats()) {
            if (e->AppliesToThisProduct() && AlignDown(e->end()) > AlignDown(e->start())) {
                plan->loops.push_back(region(*e, e->int_value() > 0 ? e->int_value() : 2));
            }
        }
        for (const auto* e : songLog->GetFermatas()) {
            if (e->AppliesToThisProduct() && AlignDown(e->end()) > AlignDown(e->start())) {
                plan->skips.push_back(region(*e, 0));
            }
        }
        for (const auto* e : songLog->GetCaesuras()) {
            plan->caesuras.push_back(AlignDown(e->start()));
        }
        for (const auto* e : songLog->GetMarkers()) {
            if (e->AppliesToThisProduct()) {
                plan->markers.push_back(e->start());
            }
        }
        for (const auto* e : songLog->GetOscs()) {
            if (e->AppliesToThisProduct()) {
                plan->oscs.push_back(*e);
            }
        }
        for (const auto* e : songLog->GetTempoScales()) {
            if (e->AppliesToThisProduct()) {
                plan->tempoScales.push_back({ e->start(), e->end(), e->float_value() });
            }
        }
        for (const auto* e : songLog->GetTranspositions()) {
            if (e->AppliesToThisProduct()) {
                plan->transpositions.push_back({ e->start(), e->end(), e->int_value() });
            }
        }
        for (const auto* e : songLog->GetClicks()) {
            if (e->AppliesToThisProduct()) {
                plan->clicks.push_back({ e->start(), e->end(), e->int_value() });
            }
        }
    }
    auto byStart = [](const FlowRegion& a, const FlowRegion& b) { return a.start < b.start; };
    std::stable_sort(plan->cuts.begin(), plan->cuts.end(), byStart);
    std::stable_sort(plan->loops.begin(), plan->loops.end(), byStart);
    std::stable_sort(plan->skips.begin(), plan->skips.end(), byStart);
    std::sort(plan->caesuras.begin(), plan->caesuras.end());
    plan->caesuras.erase(std::unique(plan->caesuras.begin(), plan->caesuras.end()), plan->caesuras.end());
    std::sort(plan->markers.begin(), plan->markers.end());
    plan_ = std::move(plan);
    oscEnabled = oscCallback_ && !plan_->oscs.empty();
}

void ShowControl::OnCaesuraStop()
{
    unsigned int tick = 0;
    {
        std::lock_guard lock(showControlLock);
        if (!caesuraPending) {
            return;
        }
        tick = caesuraTickIndex;
        ++positionGeneration;
        caesuraPending = false;
        if (!caesuraCountdown.empty()) {
            caesuraCountdown.pop_back();
        }
        currentTickIndex = tick;
        lastSeekTick_ = tick;
        resumedCaesura_ = tick;
        resumedCaesuraValid_ = true;
        stoppedAtCaesura_ = true;
        previousAdvanceValid_ = false;
        jump_ = false;
        RebuildLoopEventsLocked(tick);
    }
    PositionChanged_(tick);
    SendStatusIfChanged();
}

void ShowControl::ResetGuiUpdate()
{
    gui::GetGuiUpdate().ResetAndSeekToTickIndex(GetTickIndex());
}

bool ShowControl::Seek(unsigned int tick)
{
    bool caesuraHere = false;
    {
        std::lock_guard lock(showControlLock);
        tick = std::min(tick, endTick_);
        ++positionGeneration;
        ResetLoopsLocked();
        currentTickIndex = tick;
        lastSeekTick_ = tick;
        jump_ = false;
        skipExitRequested_ = false;
        previousAdvanceValid_ = false;
        stoppedAtCaesura_ = false;
        positionMoved = false;
        controlEventScan = {};
        caesuraHere = FindNextControlEventOnSeek(tick, true).first;
        if (caesuraHere) {
            // Playback waits at a caesura the user put the position on.
            caesuraPending = true;
            caesuraTickIndex = AlignDown(tick);
            caesuraCountdown.emplace_back(caesuraTickIndex, 0);
            jumpToCaesura = true;
            resumedCaesuraValid_ = false;
        } else if (resumedCaesuraValid_ && resumedCaesura_ != AlignDown(tick)) {
            resumedCaesuraValid_ = false;
        }
        RebuildLoopEventsLocked(tick);
    }
    PositionChanged_(tick);
    SendStatusIfChanged();
    return !caesuraHere;
}

double ShowControl::VolumeAtTick(const std::string&, unsigned int)
{
    return 1.0;
}

double ShowControl::VolumeAtTick(unsigned int)
{
    return 1.0;
}

void ShowControl::ReceivedSeekFromUser() { }

void ShowControl::ResetCaesuraState(unsigned int)
{
    std::lock_guard lock(showControlLock);
    caesuraPending = false;
    caesuraCountdown.clear();
    jumpToCaesura = false;
    resumedCaesuraValid_ = false;
    stoppedAtCaesura_ = false;
    fermataCanceledCaesura_ = false;
}

double ShowControl::ConvertTickIndexToSeconds(unsigned int tick)
{
    const mivo_midi::SongData* song = GetSongData();
    return song ? song->GetTimeline().SecondsAt(tick, song->GetTicksPerQuarterNote()) : 0.0;
}

unsigned int ShowControl::GetTickIndex()
{
    std::lock_guard lock(showControlLock);
    return currentTickIndex;
}

unsigned int ShowControl::GetSeekLeft()
{
    std::lock_guard lock(showControlLock);
    const auto& markers = plan_->markers;
    auto it = std::lower_bound(markers.begin(), markers.end(), currentTickIndex);
    if (it == markers.begin() || *std::prev(it) < startTick_) {
        return startTick_;
    }
    return *std::prev(it);
}

unsigned int ShowControl::GetSeekRight()
{
    std::lock_guard lock(showControlLock);
    const auto& markers = plan_->markers;
    auto it = std::upper_bound(markers.begin(), markers.end(), currentTickIndex);
    if (it == markers.end() || *it > endTick_) {
        throw mivo_ext::NoNextMarker("there is no marker after the position");
    }
    return *it;
}

bool ShowControl::GetMarkerAtOrBefore(unsigned int tick, unsigned int* markerTick)
{
    std::lock_guard lock(showControlLock);
    const auto& markers = plan_->markers;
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
    return caesuraPending;
}

unsigned int ShowControl::GetCaesuraTickIndex()
{
    std::lock_guard lock(showControlLock);
    return caesuraTickIndex;
}

bool ShowControl::HasCaesuraAtTickIndex(unsigned int tick)
{
    std::lock_guard lock(showControlLock);
    return std::binary_search(plan_->caesuras.begin(), plan_->caesuras.end(), AlignDown(tick));
}

unsigned int ShowControl::GetLastSeekTickIndex()
{
    std::lock_guard lock(showControlLock);
    return lastSeekTick_;
}

unsigned int ShowControl::GetPreJumpTickIndex()
{
    std::lock_guard lock(showControlLock);
    return preJumpTick_;
}

unsigned int ShowControl::GetLastJumpTargetTickIndex()
{
    std::lock_guard lock(showControlLock);
    return lastJumpTarget_;
}

bool ShowControl::GetJump()
{
    std::lock_guard lock(showControlLock);
    return jump_;
}

void ShowControl::ClearJump()
{
    std::lock_guard lock(showControlLock);
    jump_ = false;
}

bool ShowControl::GetFermataCanceledCaesura()
{
    std::lock_guard lock(showControlLock);
    return fermataCanceledCaesura_;
}

bool ShowControl::GetJumpToCaesura()
{
    std::lock_guard lock(showControlLock);
    return jumpToCaesura;
}

bool ShowControl::IsAttacca()
{
    std::lock_guard lock(showControlLock);
    return attacca;
}

void ShowControl::FlowControlExit()
{
    std::lock_guard lock(showControlLock);
    const unsigned int tick = currentTickIndex;
    for (const FlowRegion& skip : plan_->skips) {
        if (skip.Contains(tick)) {
            skipExitRequested_ = true;
            return;
        }
    }
    // The innermost vamp that still loops ends after this pass.
    FlowRegion* inner = nullptr;
    for (FlowRegion& loop : plan_->loops) {
        if (loop.code == '@' && loop.Contains(tick) && !loop.released
            && (!inner || loop.end - loop.start < inner->end - inner->start)) {
            inner = &loop;
        }
    }
    if (inner) {
        inner->exitRequested = true;
    }
}

void ShowControl::SetOscCallback(std::shared_ptr<mivo::PlayerOscCallback> callback)
{
    std::lock_guard lock(showControlLock);
    oscCallback_ = std::move(callback);
    oscEnabled = oscCallback_ && !plan_->oscs.empty();
}

std::pair<double, double> ShowControl::GetTimeCodeSecondsPair(unsigned int tick)
{
    return { ConvertTickIndexToSeconds(tick), ConvertTickIndexToSeconds(tick + ShowTicksPerClock()) };
}

std::pair<std::string, int> ShowControl::GetFlowControlStatus()
{
    std::lock_guard lock(statusMutex_);
    return { sentLabel_, sentValue_ };
}

const mivo_midi::SongData* ShowControl::GetSongData()
{
    std::lock_guard lock(showControlLock);
    return song_;
}

std::vector<mivo_midi::TempoScaleRegion> ShowControl::GetTempoScaleRegions()
{
    std::lock_guard lock(showControlLock);
    return plan_->tempoScales;
}

std::vector<mivo_midi::TranspositionRegion> ShowControl::GetTranspositionRegions()
{
    std::lock_guard lock(showControlLock);
    return plan_->transpositions;
}

std::vector<mivo_midi::ClickRegion> ShowControl::GetClickRegions()
{
    std::lock_guard lock(showControlLock);
    return plan_->clicks;
}

void ShowControl::ResetControlVariables()
{
    std::lock_guard lock(showControlLock);
    ++positionGeneration;
    ResetLoopsLocked();
    loopEvents.Clear();
    positionMoved = false;
    controlEventScan = {};
    caesuraPending = false;
    caesuraTickIndex = 0;
    caesuraCountdown.clear();
    jumpToCaesura = false;
    jump_ = false;
    preJumpTick_ = 0;
    lastJumpTarget_ = 0;
    fermataCanceledCaesura_ = false;
    skipExitRequested_ = false;
    previousAdvanceValid_ = false;
    resumedCaesuraValid_ = false;
    stoppedAtCaesura_ = false;
}

const CountdownCaesura& ShowControl::GetCaesuraCountdown()
{
    std::lock_guard lock(showControlLock);
    if (caesuraCountdown.empty()) {
        throw std::logic_error("the caesura countdown stack is empty");
    }
    return caesuraCountdown.back();
}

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

void ShowControl::LoadStartAndEndTickIndices()
{
    std::lock_guard lock(showControlLock);
    startTick_ = song_ ? std::min(song_->GetStartTick(), song_->GetEndTick()) : 0;
    endTick_ = song_ ? song_->GetEndTick() : 0;
}

void ShowControl::SetJump(unsigned int tick, const kit::LockInterface&, bool)
{
    // The caller holds showControlLock (recursive): the members are ours here.
    preJumpTick_ = currentTickIndex;
    currentTickIndex = std::min(tick, endTick_);
    lastJumpTarget_ = currentTickIndex;
    jump_ = true;
    previousAdvanceValid_ = false;
    stoppedAtCaesura_ = false;
    RebuildLoopEventsLocked(currentTickIndex);
}

void ShowControl::PositionChanged_(unsigned int) { }

void ShowControl::ProcessLoopEventsAtCurrentTickIndex()
{
    {
        std::lock_guard lock(showControlLock);
        while (!loopEvents.IsEmpty() && loopEvents.GetFirstLoopEvent().tick <= currentTickIndex) {
            loopEvents.PopFirst();
        }
        if (stoppedAtCaesura_ && currentTickIndex != caesuraTickIndex) {
            stoppedAtCaesura_ = false;
        }
    }
    SendStatusIfChanged();
}

void ShowControl::DoExpireFermata()
{
    std::lock_guard lock(showControlLock);
    if (!skipExitRequested_) {
        return;
    }
    for (const FlowRegion& skip : plan_->skips) {
        if (skip.Contains(currentTickIndex)) {
            return;
        }
    }
    skipExitRequested_ = false;
}

bool ShowControl::CaesuraSuppressedLocked(unsigned int tick) const
{
    return (caesuraPending && tick == caesuraTickIndex) || (resumedCaesuraValid_ && tick == resumedCaesura_);
}

void ShowControl::FindNextControlEventOnAdvance(unsigned int from, unsigned int to)
{
    std::lock_guard lock(showControlLock);
    ControlEventScan scan;
    if (caesuraPending && GetConductorMode() && from > caesuraTickIndex) {
        // In conductor mode the clock holds at the caesura by itself; once the
        // position has moved past it the caesura is done with.
        caesuraPending = false;
        if (!caesuraCountdown.empty()) {
            caesuraCountdown.pop_back();
        }
        resumedCaesura_ = caesuraTickIndex;
        resumedCaesuraValid_ = true;
    }
    if (resumedCaesuraValid_ && from > resumedCaesura_) {
        resumedCaesuraValid_ = false;
    }

    // The user's exit from a skip goes to its end at once.
    if (skipExitRequested_) {
        skipExitRequested_ = false;
        for (const FlowRegion& skip : plan_->skips) {
            if (skip.Contains(from)) {
                fermataCanceledCaesura_ = std::any_of(plan_->caesuras.begin(), plan_->caesuras.end(),
                    [&](unsigned int c) { return c >= from && c < skip.end; });
                scan.jump = true;
                scan.eventTick = skip.end;
                controlEventScan = scan;
                return;
            }
        }
    }

    // The earliest control point in [from, to).
    unsigned int point = std::numeric_limits<unsigned int>::max();
    for (unsigned int c : plan_->caesuras) {
        if (c >= from && c < to && !CaesuraSuppressedLocked(c)) {
            point = std::min(point, c);
            break;
        }
    }
    FlowRegion* loopAt = nullptr;
    for (FlowRegion& loop : plan_->loops) {
        if (loop.end >= from && loop.end < to && loop.end <= point && !loop.released) {
            const bool fromInside = loop.end == from ? previousAdvanceValid_
                    && previousAdvanceTick_ >= loop.start && previousAdvanceTick_ < loop.end
                                                     : from >= loop.start;
            if (fromInside && (!loopAt || loop.end < loopAt->end)) {
                loopAt = &loop;
            }
        }
    }
    if (loopAt) {
        point = std::min(point, loopAt->end);
    }
    const FlowRegion* cutAt = nullptr;
    for (const FlowRegion& cut : plan_->cuts) {
        if (cut.start >= from && cut.start < to && cut.start < point) {
            cutAt = &cut;
            point = cut.start;
            break;
        }
    }
    if (cutAt) {
        loopAt = nullptr;
    }

    if (point == std::numeric_limits<unsigned int>::max()) {
        previousAdvanceTick_ = from;
        previousAdvanceValid_ = true;
        controlEventScan = scan;
        return;
    }
    if (point > from) {
        scan.split = true;
        scan.eventTick = point;
        previousAdvanceTick_ = from;
        previousAdvanceValid_ = true;
        controlEventScan = scan;
        return;
    }
    // The point is the span's start.
    if (cutAt) {
        scan.jump = true;
        scan.eventTick = cutAt->end;
    } else if (loopAt) {
        const bool endless = loopAt->code == '@' && loopAt->count == 0;
        if (loopAt->exitRequested) {
            // The vamp was left during this pass: it ends here.
            loopAt->released = true;
            loopAt->exitRequested = false;
            scan.redo = true;
        } else if (endless || loopAt->jumpsTaken + 1 < loopAt->count) {
            ++loopAt->jumpsTaken;
            scan.jump = true;
            scan.eventTick = loopAt->start;
        } else {
            loopAt->released = true;
            scan.redo = true;
        }
    } else {
        caesuraPending = true;
        caesuraTickIndex = point;
        caesuraCountdown.emplace_back(point, 0);
        scan.caesura = true;
        scan.eventTick = point;
    }
    if (scan.jump && loopAt) {
        ResetLoopsFromLocked(*loopAt);
    }
    if (scan.jump) {
        previousAdvanceValid_ = false;
    }
    controlEventScan = scan;
}

std::pair<bool, unsigned int> ShowControl::FindNextControlEventOnSeek(unsigned int tick, bool)
{
    std::lock_guard lock(showControlLock);
    return { std::binary_search(plan_->caesuras.begin(), plan_->caesuras.end(), AlignDown(tick)), tick };
}

void ShowControl::TriggerOsc_(unsigned int from, unsigned int to, int delayMs)
{
    std::shared_ptr<mivo::PlayerOscCallback> callback;
    std::vector<CL::Osc> due;
    {
        std::lock_guard lock(showControlLock);
        if (!oscCallback_ || from > to) {
            return;
        }
        callback = oscCallback_;
        for (const CL::Osc& cue : plan_->oscs) {
            if (cue.start() >= from && cue.start() <= to) {
                due.push_back(cue);
            }
        }
    }
    for (const CL::Osc& cue : due) {
        callback->ExecuteEvent(cue, static_cast<unsigned int>(std::max(0, delayMs)));
    }
}

void ShowControl::RebuildLoopEventsLocked(unsigned int from)
{
    loopEvents.Clear();
    for (const FlowRegion& r : plan_->loops) {
        if (r.start > from) {
            loopEvents.Add({ r.start, r.code });
        }
        if (r.end > from) {
            loopEvents.Add({ r.end, r.code });
        }
    }
    for (const FlowRegion& r : plan_->skips) {
        if (r.start > from) {
            loopEvents.Add({ r.start, 'M' });
        }
        if (r.end > from) {
            loopEvents.Add({ r.end, 'M' });
        }
    }
}

void ShowControl::ResetLoopsLocked()
{
    for (FlowRegion& loop : plan_->loops) {
        loop.ResetLoop();
    }
}

void ShowControl::ResetLoopsFromLocked(const FlowRegion& jumping)
{
    // Going back over a passage plays the loops inside it afresh: a repeat inside
    // a repeated passage repeats again on every pass of the outer one.
    for (FlowRegion& loop : plan_->loops) {
        if (&loop != &jumping && loop.start >= jumping.start && loop.end <= jumping.end) {
            loop.ResetLoop();
        }
    }
}

std::pair<std::string, int> ShowControl::ComputeStatusLocked() const
{
    const unsigned int tick = currentTickIndex;
    if (caesuraPending || (stoppedAtCaesura_ && tick == caesuraTickIndex)) {
        return { "CAESURA", 0 };
    }
    for (const FlowRegion& skip : plan_->skips) {
        if (skip.Contains(tick)) {
            return { "SKIP", 0 };
        }
    }
    const FlowRegion* inner = nullptr;
    for (const FlowRegion& loop : plan_->loops) {
        // At its end, arrived from inside, a loop is about to turn: it still holds.
        const bool turning = tick == loop.end && previousAdvanceValid_ && loop.Contains(previousAdvanceTick_);
        if ((loop.Contains(tick) || turning) && !loop.released
            && (!inner || loop.end - loop.start < inner->end - inner->start)) {
            inner = &loop;
        }
    }
    if (inner) {
        return { inner->code == '@' ? "VAMP" : "REPEAT", inner->jumpsTaken + 1 };
    }
    return { "", 0 };
}

void ShowControl::SendStatusIfChanged()
{
    std::pair<std::string, int> status;
    {
        std::lock_guard lock(showControlLock);
        status = ComputeStatusLocked();
    }
    const bool vamping = status.first == "VAMP";
    bool sendLabel = false;
    bool sendVamp = false;
    {
        std::lock_guard lock(statusMutex_);
        sendLabel = status.first != sentLabel_ || status.second != sentValue_;
        sendVamp = vamping != sentVamping_;
        sentLabel_ = status.first;
        sentValue_ = status.second;
        sentVamping_ = vamping;
    }
    if (sendVamp && vamping) {
        notify::guiDispatcher.SendVampOn();
    }
    if (sendLabel) {
        notify::guiDispatcher.SendStatusFlowControl(status.first, status.second);
    }
    if (sendVamp && !vamping) {
        notify::guiDispatcher.SendVampOff();
    }
}
