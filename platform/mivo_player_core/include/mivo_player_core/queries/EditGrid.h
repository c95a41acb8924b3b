#pragma once

#include <TL/BarsBeats.h>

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
// GetBarsBeats): the beats of its time signatures. Inside a click region
// (CL::Click acting in this product, end after start, a known resolution) the
// beats give way to the click: positions every click length from the bar's
// downbeat (for a pickup, from where its full bar would have begun), so a finer
// click gives finer positions and a coarser one fewer. A bar's first tick and a
// click region's own start and end stay positions, so the edge of a region can
// always be chosen. Where click regions overlap, the one that starts last rules.
//
// Bars keep their labels; beat numbers count the positions of each bar from 1 at
// its downbeat (a pickup's continue to its end as the song's grid numbers them).
// The grid is ascending by tick and starts at the song's first beat.
//
// `songLog` may be null (no edits). With `useClickGrid` false the click edits are
// left out: the click tool chooses its region on the time signatures' own beats.
// A grid that would exceed the song grid's own limit of beats (a very fine click
// over a very long song) is given as the song's own grid.
std::vector<TL::BarsBeats> BuildEditGrid(
    const mivo_midi::SongData& song, const CL::SongLog* songLog, bool useClickGrid = true);

} // namespace mivo_ext::queries
