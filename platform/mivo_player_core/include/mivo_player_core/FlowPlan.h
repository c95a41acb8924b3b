#pragma once

#include <mivo_player_core/FlowRegion.h>
#include <mivo_player_core/LoopEventList.h>

#include <mivo_core/CL/Osc.h>
#include <mivo_midi/PlayRegion.h>

#include <vector>

namespace CL {
class SongLog;
}

// What a song's changelog makes of its playback, read once when the song or
// its changelog is loaded: a plain value the show control scans while it
// plays, so that playback never reads the changelog itself. Only edits for
// this product are in it.
struct FlowPlan {
    std::vector<FlowRegion> cuts; // by start
    std::vector<FlowRegion> loops; // vamps and repeats, by start
    std::vector<FlowRegion> skips; // by start
    std::vector<unsigned int> caesuras; // aligned, ascending, unique
    std::vector<unsigned int> markers; // ascending
    std::vector<CL::Osc> oscs; // as the changelog lists them
    std::vector<mivo_midi::TempoScaleRegion> tempoScales;
    std::vector<mivo_midi::TranspositionRegion> transpositions;
    std::vector<mivo_midi::ClickRegion> clicks;
};

// The plan of a song's log (null: a song without edits). Region and caesura
// ticks are aligned down to the MIDI-clock grid of `ticksPerClock` ticks;
// regions that are empty once aligned are left out.
FlowPlan BuildFlowPlan(const CL::SongLog* songLog, unsigned int ticksPerClock);

// The loop and skip boundaries after `tick`, in tick order.
LoopEventList LoopEventsAfter(const FlowPlan& plan, unsigned int tick);

// A caesura lies at the (aligned) tick.
bool HasCaesuraAt(const FlowPlan& plan, unsigned int alignedTick);
