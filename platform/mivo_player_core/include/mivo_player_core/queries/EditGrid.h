#pragma once

#include <mivo_core/TL/BarsBeats.h>

#include <vector>

namespace CL {
class SongLog;
}
namespace mivo_midi {
class SongData;
}

namespace mivo_ext::queries {

// The positions on which edits are placed: the timeline's bar and beat lines, the
// bar and beat choices of the edit tools and the targets of the bar-and-beat
// queries (BarBeatQueries.h).
//
// Without click edits it is the song's own grid (mivo_midi::SongData::
// GetBarsBeats), the beats of its time signatures, and the closing position
// below. Inside a click region
// (CL::Click acting in this product, end after start, a click resolution of
// mivo_core/TL/ClickResolution.h) the beats give way to the click: a position on every
// click of TL::NextClickTick, the ticks the audible click sounds on, so a finer
// click gives finer positions and a coarser one fewer. A bar's first tick and a
// click region's own start and end stay positions, so the edge of a region can
// always be chosen. Where click regions overlap, the one that starts last rules.
//
// The grid closes with a position at the song's end tick (when the song's last
// position lies before it), so that a region can reach the end of the song: it
// belongs to the last bar and numbers on from its last position ("4", beat 5 at
// the end of a song of four bars of 4/4). The song's own grid, which the bar and
// beat display follows, has no such position.
//
// Bars keep their labels; beat numbers count the positions of each bar from 1 at
// its downbeat (a pickup's continue to its end as the song's grid numbers them).
// The grid is ascending by tick and starts at the song's first beat.
//
// `songLog` may be null (no edits). With `useClickGrid` false the click edits are
// left out: the click tool chooses its region on the time signatures' own beats.
// A grid that would exceed the song grid's own limit of beats (a very fine click
// over a very long song) is given as the song's own grid (with the closing
// position).
std::vector<TL::BarsBeats> BuildEditGrid(
    const mivo_midi::SongData& song, const CL::SongLog* songLog, bool useClickGrid = true);

} // namespace mivo_ext::queries
