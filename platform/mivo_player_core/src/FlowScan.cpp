/*
 * Steps a FlowState through a FlowPlan. ScanForControlEvent examines the span one playback step
 * would cover and answers split, jump, caesura or redo. TakeJump, SeekFlow and
 * StopAtPendingCaesura move the position and rebuild the upcoming loop events, while
 * RequestFlowExit and ExpireSkipExit handle the user's exit from a skip or vamp. FlowStatusAt
 * names what the position lies in, and the pass counts in state.loops match plan.loops by index.
 */
#include <mivo_player_core/FlowScan.h>

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

// The state's loop passes follow the plan's loops one to one.
void FitLoopPasses(const FlowPlan& plan, FlowState& state)
{
    if (state.loops.size() != plan.loops.size()) {
        // Existing passes keep their counts by index; added ones start fresh.
        state.loops.resize(plan.loops.size());
    }
}

bool CaesuraSuppressed(const FlowState& state, unsigned int tick)
{
    // The pending caesura and the one just resumed from are not stopped at again.
    return (state.caesuraPending && tick == state.caesuraTick)
        || (state.resumedCaesuraValid && tick == state.resumedCaesura);
}

// Going back over a passage plays the loops inside it afresh: a repeat inside
// a repeated passage repeats again on every pass of the outer one.
void ResetLoopsInside(const FlowPlan& plan, FlowState& state, std::size_t jumping)
{
    const FlowRegion& outer = plan.loops[jumping];
    for (std::size_t i = 0; i < plan.loops.size(); ++i) {
        const FlowRegion& loop = plan.loops[i];
        // Only loops wholly inside the outer one are cleared; the outer loop's own count stays.
        if (i != jumping && loop.start >= outer.start && loop.end <= outer.end) {
            state.loops[i] = {};
        }
    }
}

// At its end, arrived from inside, a loop is about to turn: it still holds.
bool Turning(const FlowRegion& loop, const FlowState& state)
{
    // previousAdvanceTick is where the last plain advance began, so a seek or jump that lands on
    // loop.end does not count as arriving from inside.
    return state.tick == loop.end && state.previousAdvanceValid && loop.Contains(state.previousAdvanceTick);
}

// The pending caesura is done with: playback goes on from it and does not
// stop there again until the position leaves it.
void ResumeFromCaesura(FlowState& state)
{
    state.caesuraPending = false;
    if (!state.caesuraCountdown.empty()) {
        state.caesuraCountdown.pop_back();
    }
    state.resumedCaesura = state.caesuraTick;
    state.resumedCaesuraValid = true;
}

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

} // namespace

ControlEventScan ScanForControlEvent(
    const FlowPlan& plan, FlowState& state, unsigned int from, unsigned int to, bool conductorMode)
{
    FitLoopPasses(plan, state);
    ControlEventScan scan;
    if (state.caesuraPending && conductorMode && from > state.caesuraTick) {
        // In conductor mode the clock holds at the caesura by itself; once the
        // position has moved past it the caesura is done with.
        ResumeFromCaesura(state);
    }
    // Once the position is past the resumed caesura, it may stop there again on a later pass.
    if (state.resumedCaesuraValid && from > state.resumedCaesura) {
        state.resumedCaesuraValid = false;
    }

    // The user's exit from a skip goes to its end at once.
    if (state.skipExitRequested) {
        state.skipExitRequested = false;
        for (const FlowRegion& skip : plan.skips) {
            if (skip.Contains(from)) {
                // Records whether the exit jumps over a caesura that lies between the position and
                // the skip's end.
                state.fermataCanceledCaesura = std::any_of(plan.caesuras.begin(), plan.caesuras.end(),
                    [&](unsigned int c) { return c >= from && c < skip.end; });
                scan.jump = true;
                scan.eventTick = skip.end;
                return scan;
            }
        }
    }

    // The earliest control point in [from, to).
    unsigned int point = std::numeric_limits<unsigned int>::max();
    // Caesuras are sorted, so the first match is the earliest.
    for (unsigned int c : plan.caesuras) {
        if (c >= from && c < to && !CaesuraSuppressed(state, c)) {
            point = c;
            break;
        }
    }
    std::size_t loopAt = kNone;
    for (std::size_t i = 0; i < plan.loops.size(); ++i) {
        const FlowRegion& loop = plan.loops[i];
        if (loop.end >= from && loop.end < to && loop.end <= point && !state.loops[i].released) {
            // A loop ending exactly at from must have been entered from inside it; a later end
            // needs from at or after the loop's start. The earliest such end wins.
            const bool fromInside = loop.end == from
                ? state.previousAdvanceValid && loop.Contains(state.previousAdvanceTick)
                : from >= loop.start;
            if (fromInside && (loopAt == kNone || loop.end < plan.loops[loopAt].end)) {
                loopAt = i;
            }
        }
    }
    if (loopAt != kNone) {
        point = std::min(point, plan.loops[loopAt].end);
    }
    const FlowRegion* cutAt = nullptr;
    for (const FlowRegion& cut : plan.cuts) {
        // Cuts are sorted by start. A cut on the same tick as a loop end or caesura loses to them,
        // and a cut found earlier overrides the loop.
        if (cut.start >= from && cut.start < to && cut.start < point) {
            cutAt = &cut;
            point = cut.start;
            break;
        }
    }
    if (cutAt) {
        loopAt = kNone;
    }

    // With no point, or one after from, the step is split there so the next scan starts on it, and
    // from is recorded for Turning.
    if (point == std::numeric_limits<unsigned int>::max() || point > from) {
        if (point != std::numeric_limits<unsigned int>::max()) {
            scan.split = true;
            scan.eventTick = point;
        }
        state.previousAdvanceTick = from;
        state.previousAdvanceValid = true;
        return scan;
    }
    // The point is the span's start.
    if (cutAt) {
        scan.jump = true;
        scan.eventTick = cutAt->end;
    } else if (loopAt != kNone) {
        const FlowRegion& loop = plan.loops[loopAt];
        LoopPass& pass = state.loops[loopAt];
        // Code '@' with count 0 loops until exited; otherwise count is the number of plays: with
        // 3, the first two arrivals jump back and the third releases.
        const bool endless = loop.code == '@' && loop.count == 0;
        if (pass.exitRequested) {
            // The vamp was left during this pass: it ends here.
            pass.released = true;
            pass.exitRequested = false;
            scan.redo = true;
        } else if (endless || pass.jumpsTaken + 1 < loop.count) {
            ++pass.jumpsTaken;
            scan.jump = true;
            scan.eventTick = loop.start;
            ResetLoopsInside(plan, state, loopAt);
        } else {
            pass.released = true;
            // The released loop drops out of the next scan, which looks past its end from the same
            // tick.
            scan.redo = true;
        }
    } else {
        state.caesuraPending = true;
        state.caesuraTick = point;
        state.caesuraCountdown.emplace_back(point, 0);
        scan.caesura = true;
        scan.eventTick = point;
    }
    if (scan.jump) {
        // After a jump, the target must not pass as having been reached from inside a loop.
        state.previousAdvanceValid = false;
    }
    return scan;
}

void TakeJump(const FlowPlan& plan, FlowState& state, unsigned int target, unsigned int limit)
{
    state.preJumpTick = state.tick;
    // The jump lands no later than limit, and loop events are rebuilt from there.
    state.tick = std::min(target, limit);
    state.lastJumpTarget = state.tick;
    state.jumped = true;
    state.previousAdvanceValid = false;
    state.stoppedAtCaesura = false;
    state.loopEvents = LoopEventsAfter(plan, state.tick);
}

bool SeekFlow(const FlowPlan& plan, FlowState& state, unsigned int tick, unsigned int alignedTick)
{
    ResetLoopPasses(plan, state);
    state.tick = tick;
    state.jumped = false;
    state.skipExitRequested = false;
    state.previousAdvanceValid = false;
    state.stoppedAtCaesura = false;
    const bool caesuraHere = HasCaesuraAt(plan, alignedTick);
    // Landing on a caesura makes it pending at once, and a resumed caesura is forgotten unless the
    // seek lands on it.
    if (caesuraHere) {
        state.caesuraPending = true;
        state.caesuraTick = alignedTick;
        state.caesuraCountdown.emplace_back(alignedTick, 0);
        state.resumedCaesuraValid = false;
    } else if (state.resumedCaesuraValid && state.resumedCaesura != alignedTick) {
        state.resumedCaesuraValid = false;
    }
    state.loopEvents = LoopEventsAfter(plan, tick);
    return caesuraHere;
}

bool StopAtPendingCaesura(const FlowPlan& plan, FlowState& state)
{
    if (!state.caesuraPending) {
        return false;
    }
    const unsigned int tick = state.caesuraTick;
    // Resumed first, so stoppedAtCaesura rather than caesuraPending keeps the status CAESURA while
    // the position stays on it.
    ResumeFromCaesura(state);
    state.tick = tick;
    state.stoppedAtCaesura = true;
    state.previousAdvanceValid = false;
    state.jumped = false;
    state.loopEvents = LoopEventsAfter(plan, tick);
    return true;
}

void RequestFlowExit(const FlowPlan& plan, FlowState& state)
{
    FitLoopPasses(plan, state);
    const unsigned int tick = state.tick;
    // Inside a skip the exit belongs to the skip; only otherwise is a vamp asked to end.
    for (const FlowRegion& skip : plan.skips) {
        if (skip.Contains(tick)) {
            state.skipExitRequested = true;
            return;
        }
    }
    // The innermost vamp that still loops ends after this pass.
    std::size_t inner = kNone;
    for (std::size_t i = 0; i < plan.loops.size(); ++i) {
        const FlowRegion& loop = plan.loops[i];
        if (loop.code == '@' && (loop.Contains(tick) || Turning(loop, state)) && !state.loops[i].released
            && (inner == kNone || loop.end - loop.start < plan.loops[inner].end - plan.loops[inner].start)) {
            inner = i;
        }
    }
    if (inner != kNone) {
        state.loops[inner].exitRequested = true;
    }
}

void ExpireSkipExit(const FlowPlan& plan, FlowState& state)
{
    if (!state.skipExitRequested) {
        return;
    }
    for (const FlowRegion& skip : plan.skips) {
        // The request lives only while the position stays inside some skip.
        if (skip.Contains(state.tick)) {
            return;
        }
    }
    state.skipExitRequested = false;
}

void PassLoopEvents(FlowState& state)
{
    // Events at or before the position count as passed; leaving the caesura tick clears the
    // stopped flag.
    while (!state.loopEvents.IsEmpty() && state.loopEvents.GetFirstLoopEvent().tick <= state.tick) {
        state.loopEvents.PopFirst();
    }
    if (state.stoppedAtCaesura && state.tick != state.caesuraTick) {
        state.stoppedAtCaesura = false;
    }
}

void ResetLoopPasses(const FlowPlan& plan, FlowState& state)
{
    state.loops.assign(plan.loops.size(), LoopPass {});
}

bool LoopTurnsHere(const FlowPlan& plan, const FlowState& state)
{
    for (std::size_t i = 0; i < plan.loops.size(); ++i) {
        // The bound check lets this run before the passes are fitted to the plan.
        const bool released = i < state.loops.size() && state.loops[i].released;
        if (!released && Turning(plan.loops[i], state)) {
            return true;
        }
    }
    return false;
}

FlowStatus FlowStatusAt(const FlowPlan& plan, const FlowState& state)
{
    const unsigned int tick = state.tick;
    // Caesura outranks skip and skip outranks loops. Among loops, the shortest unreleased one
    // containing or turning at the tick names the status, with passes counted from 1.
    if (state.caesuraPending || (state.stoppedAtCaesura && tick == state.caesuraTick)) {
        return { "CAESURA", 0 };
    }
    for (const FlowRegion& skip : plan.skips) {
        if (skip.Contains(tick)) {
            return { "SKIP", 0 };
        }
    }
    std::size_t inner = kNone;
    for (std::size_t i = 0; i < plan.loops.size(); ++i) {
        const FlowRegion& loop = plan.loops[i];
        const bool released = i < state.loops.size() && state.loops[i].released;
        if ((loop.Contains(tick) || Turning(loop, state)) && !released
            && (inner == kNone || loop.end - loop.start < plan.loops[inner].end - plan.loops[inner].start)) {
            inner = i;
        }
    }
    if (inner != kNone) {
        const int passes = inner < state.loops.size() ? state.loops[inner].jumpsTaken : 0;
        return { plan.loops[inner].code == '@' ? "VAMP" : "REPEAT", passes + 1 };
    }
    return { "", 0 };
}
