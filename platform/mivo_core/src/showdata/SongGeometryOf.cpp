/*
 * Copies a song's beat grid into a CL::SongGeometry: parallel tick, bar-label and beat-number
 * lists with one entry per beat, plus the ticks of downbeats alone. The start uses the song's
 * minimum start tick, not its default start.
 */
#include "mivo_core/mivo_midi/SongGeometryOf.h"

namespace mivo_midi {

CL::SongGeometry SongGeometryOf(const SongData& song)
{
    CL::SongGeometry geometry;
    geometry.startTick = song.GetMinStartTick();
    geometry.endTick = song.GetEndTick();
    geometry.defaultAttacca = song.GetAttaccaDefault() ? 1 : 0;
    const auto& beats = song.GetBarsBeats();
    geometry.beatTicks.reserve(beats.size());
    geometry.beatBarLabels.reserve(beats.size());
    geometry.beatNumbers.reserve(beats.size());
    for (const TL::BarsBeats& beat : beats) {
        geometry.beatTicks.push_back(beat.tick);
        geometry.beatBarLabels.push_back(beat.bar_number());
        geometry.beatNumbers.push_back(beat.beat);
        if (beat.IsDownbeat()) {
            geometry.barTicks.push_back(beat.tick);
        }
    }
    return geometry;
}

} // namespace mivo_midi
