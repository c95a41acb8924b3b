#pragma once

#include <mivo_core/CL/SongGeometry.h>
#include <mivo_core/mivo_midi/SongData.h>

namespace mivo_midi {

// What the changelog editor needs to know of a song, taken from its show data:
// the range an edit may use and the ticks of its bars and beats.
CL::SongGeometry SongGeometryOf(const SongData& song);

} // namespace mivo_midi
