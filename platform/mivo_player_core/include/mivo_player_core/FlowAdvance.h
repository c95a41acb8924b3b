#pragma once

#include <mivo_player_core/FlowPlan.h>
#include <mivo_player_core/FlowScan.h>
#include <mivo_player_core/FlowState.h>

#include <vector>

// One step of playback through a flow plan: the request, and what happened.
struct FlowAdvanceRequest {
    unsigned int ticks = 0; // the step; 0: one clock (ticksPerClock)
    unsigned int ticksPerClock = 1; // one MIDI clock of the show
    unsigned int clockGrid = 1; // the MIDI-clock grid the position keeps to
    unsigned int endTick = 0; // the last playable tick (on the grid)
    unsigned int jumpLimit = 0; // no jump goes past this tick (the song's end)
    bool conductorMode = false;
};

// A move of the position inside the step, before its plain end.
struct FlowMove {
    enum class Kind { Split, Jump };
    Kind kind = Kind::Split;
    unsigned int tick = 0; // where the position went
    unsigned int from = 0; // where it was
};

struct FlowAdvance {
    // False: the position was at the song's end and stays on the clock there.
    bool playing = true;
    // Splits at control points and jumps, in order.
    std::vector<FlowMove> moves;
    // The step stopped at a caesura: the state's position is it, aligned with
    // the clock; caesuraFrom is where the position was before the alignment.
    bool caesura = false;
    unsigned int caesuraFrom = 0;
    // The step ended with a plain move to the state's position (what follows
    // the position is to be brought there).
    bool settled = false;
    // The flow status each time the step passed loop events, equal ones in a
    // row once, with the tick it holds from (to be sent, in order, once the
    // state is left alone, when those ticks sound).
    std::vector<FlowStatusChange> statuses;
};

// Moves the state's position by one step: control points inside the step are
// stepped to first, jumps are taken and the rest of the step goes on from the
// target, a caesura ends the step there. A plan whose edits jump to each other
// for ever cannot hold the step: after a bounded number of moves the rest of
// the step is taken plainly.
FlowAdvance AdvanceFlow(const FlowPlan& plan, FlowState& state, const FlowAdvanceRequest& request);
