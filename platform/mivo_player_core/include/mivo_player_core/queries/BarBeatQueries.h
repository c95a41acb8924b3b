#pragma once

#include <mivo_core/TL/BarsBeats.h>

#include <cstdint>
#include <vector>

namespace mivo_ext::queries {

// Positions on a song's grid (the edit grid of EditGrid.h, with or without the
// click edits), for the edit tools. `grid` is ascending by tick. An empty grid (a
// song without beats) answers a default TL::BarsBeats and no room.

// The position nearest to `tick`, as a click on the timeline finds it: exactly
// between two positions the earlier one; before the first the first, after the
// last the last (on the edit grid, the song's end). The tools open on this
// position for a tick from the timeline.
TL::BarsBeats GetBarBeatByTick(const std::vector<TL::BarsBeats>& grid, std::uint32_t tick);

// The last position at or before `tick`, so an event that lies past a beat opens
// on that beat with the rest as its shift. A tick before the first position (the
// grids start at the song's first tick, so only an empty song has none) gives the
// first.
TL::BarsBeats GetBarBeatLeftByTick(const std::vector<TL::BarsBeats>& grid, std::uint32_t tick);

// How many ticks an event may be shifted past the position at `tick` and still
// lie before the next position (or before the song's end, after the last one):
// the next one's tick - tick - 1. 0 when no position lies exactly at `tick`, or
// there is no room (the edit grid's closing position at the song's end has none).
std::uint32_t GetAvailableShiftAfterBarBeat(
    const std::vector<TL::BarsBeats>& grid, std::uint32_t songEndTick, std::uint32_t tick);

} // namespace mivo_ext::queries
