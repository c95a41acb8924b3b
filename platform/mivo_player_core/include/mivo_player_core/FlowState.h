#pragma once

#include <mivo_player_core/CountdownCaesura.h>
#include <mivo_player_core/LoopEventList.h>

#include <vector>

// How far a vamp or repeat has got in this run through it: jumps back taken,
// the user asked to leave (vamp), and the region is done (it does not loop at
// its end again until the position comes back to its start).
struct LoopPass {
    int jumpsTaken = 0;
    bool exitRequested = false;
    bool released = false;
};

// Where playback stands in a song's flow plan: the position and what the
// plan's regions and caesuras remember of how it got there. A plain value that
// the flow functions (FlowScan.h, FlowAdvance.h) read and change; the show
// control keeps one under its lock.
struct FlowState {
    unsigned int tick = 0; // the show position
    std::vector<LoopPass> loops; // one per FlowPlan::loops entry
    LoopEventList loopEvents; // loop and skip boundaries ahead of the position
    bool skipExitRequested = false;
    // Where the last plain advance started, so that a loop turns only when
    // playback arrives at its end from inside.
    unsigned int previousAdvanceTick = 0;
    bool previousAdvanceValid = false;
    // The pending caesura (valid while caesuraPending).
    bool caesuraPending = false;
    unsigned int caesuraTick = 0;
    std::vector<CountdownCaesura> caesuraCountdown; // newest last
    // A caesura playback has resumed from: it does not stop there again until
    // the position leaves it.
    unsigned int resumedCaesura = 0;
    bool resumedCaesuraValid = false;
    bool stoppedAtCaesura = false;
    // A skip exit jumped over a caesura.
    bool fermataCanceledCaesura = false;
    // The last jump the position took (jumped stays set until the buffer that
    // carries it has been filled).
    bool jumped = false;
    unsigned int preJumpTick = 0;
    unsigned int lastJumpTarget = 0;
};
