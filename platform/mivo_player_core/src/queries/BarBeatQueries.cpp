/*
 * Looks up positions in a bar-and-beat grid that is sorted by tick, by binary search for the first
 * entry past a tick: the nearest entry, the entry at or before, and how far a position can shift
 * before the next one. An empty grid gives a default position.
 */
#include <mivo_player_core/queries/BarBeatQueries.h>

#include <algorithm>

namespace mivo_ext::queries {
namespace {

// The first position above `tick`.
std::vector<TL::BarsBeats>::const_iterator FirstAbove(
    const std::vector<TL::BarsBeats>& grid, std::uint32_t tick)
{
    return std::upper_bound(
        grid.begin(), grid.end(), tick, [](std::uint32_t t, const TL::BarsBeats& b) { return t < b.tick; });
}

} // namespace

TL::BarsBeats GetBarBeatByTick(const std::vector<TL::BarsBeats>& grid, std::uint32_t tick)
{
    if (grid.empty()) {
        return {};
    }
    const auto above = FirstAbove(grid, tick);
    if (above == grid.begin()) {
        return grid.front();
    }
    const auto atOrBefore = above - 1;
    if (above == grid.end()) {
        return *atOrBefore;
    }
    // A tie goes to the earlier entry: with entries at 0 and 480, tick 240 gives the entry at 0.
    return above->tick - tick < tick - atOrBefore->tick ? *above : *atOrBefore;
}

TL::BarsBeats GetBarBeatLeftByTick(const std::vector<TL::BarsBeats>& grid, std::uint32_t tick)
{
    if (grid.empty()) {
        return {};
    }
    const auto above = FirstAbove(grid, tick);
    return above == grid.begin() ? grid.front() : *(above - 1);
}

// Returns 0 unless tick is exactly an entry's tick; otherwise the gap to the next entry, or to
// songEndTick after the last, less one: with entries at 480 and 960, tick 480 gives 479.
std::uint32_t GetAvailableShiftAfterBarBeat(
    const std::vector<TL::BarsBeats>& grid, std::uint32_t songEndTick, std::uint32_t tick)
{
    const auto above = FirstAbove(grid, tick);
    if (above == grid.begin() || (above - 1)->tick != tick) {
        return 0;
    }
    const std::uint32_t next = above == grid.end() ? songEndTick : above->tick;
    return next > tick ? next - tick - 1 : 0;
}

} // namespace mivo_ext::queries
