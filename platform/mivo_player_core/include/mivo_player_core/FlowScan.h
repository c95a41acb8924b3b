#pragma once

#include <mivo_player_core/ControlEventScan.h>
#include <mivo_player_core/FlowPlan.h>
#include <mivo_player_core/FlowState.h>

#include <string>

// The flow-control status the GUI shows: "VAMP" or "REPEAT" with the pass of
// the innermost loop, "SKIP", "CAESURA" (value 0), or "" (value 0) outside
// every region.
struct FlowStatus {
    std::string label;
    int value = 0;
    bool operator==(const FlowStatus&) const = default;
};

// A status and the tick playback shows it from.
struct FlowStatusChange {
    FlowStatus status;
    unsigned int tick = 0;
};

// Plain functions over a flow plan and a flow state: no locks, no
// notifications. Each changes only the state it is given.

// The next control event in the span [from, to) of a clock advance (see
// ControlEventScan). Flow state the event settles is updated as it is taken: a
// loop's pass, a released loop, a caesura made pending, a skip exit used up.
// In conductor mode a pending caesura is done with once `from` lies past it.
ControlEventScan ScanForControlEvent(
    const FlowPlan& plan, FlowState& state, unsigned int from, unsigned int to, bool conductorMode);

// The position goes to `target` (never past `limit`) by a jump of the flow:
// the jump is recorded and the loop events start again from there.
void TakeJump(const FlowPlan& plan, FlowState& state, unsigned int target, unsigned int limit);

// The position goes to `tick` by a seek: the loops start afresh and a skip
// exit, a caesura stop and the last jump are forgotten. Returns true when a
// caesura lies at the tick's clock (`alignedTick`): playback then waits there
// (it is pending). A caesura resumed from elsewhere is forgotten.
bool SeekFlow(const FlowPlan& plan, FlowState& state, unsigned int tick, unsigned int alignedTick);

// The output stopped at the pending caesura: the position becomes its tick,
// from which playback resumes without stopping there again. Returns false
// (and changes nothing) when no caesura is pending.
bool StopAtPendingCaesura(const FlowPlan& plan, FlowState& state);

// The user's exit at the position: leaves the skip the position is in at the
// next scan, or ends the innermost looping vamp after the pass that plays (a
// vamp about to turn at its end counts as the one playing). Anywhere else
// nothing changes.
void RequestFlowExit(const FlowPlan& plan, FlowState& state);

// A skip exit requested inside a skip the position has left is dropped.
void ExpireSkipExit(const FlowPlan& plan, FlowState& state);

// Drops the loop events at or before the position, and the caesura stop once
// the position has moved off it.
void PassLoopEvents(FlowState& state);

// Every vamp and repeat starts afresh (none passed, none left).
void ResetLoopPasses(const FlowPlan& plan, FlowState& state);

// A vamp or repeat that is not done ends at the position and was reached from
// inside: the next scan turns it (or lets it go).
bool LoopTurnsHere(const FlowPlan& plan, const FlowState& state);

// The status at the state's position.
FlowStatus FlowStatusAt(const FlowPlan& plan, const FlowState& state);
