/*
 * Keeps loop events sorted by tick; a new event goes after any already at its tick.
 */
#include <mivo_player_core/LoopEventList.h>

#include <algorithm>

void LoopEventList::Add(const LoopEvent& event)
{
    auto at = std::upper_bound(events_.begin(), events_.end(), event,
        [](const LoopEvent& a, const LoopEvent& b) { return a.tick < b.tick; });
    events_.insert(at, event);
}
