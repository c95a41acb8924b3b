#pragma once

#include <mivo_core/TL/ClickResolution.h>

#include <cstdint>
#include <vector>

namespace mivo_midi {
class SongData;
}

namespace mivo_ext::queries {

// A click edit's number is a note value (mivo_core/TL/ClickResolution.h): 4 a quarter, 8 an
// eighth, 6 a dotted quarter, 3 a dotted half... Inside a click region the edit
// grid (EditGrid.h) has one position per click, so a finer click lets edits be
// placed more precisely, and the audible click sounds on those positions.
using TL::ClickNoteName;
using TL::ClickStepTicks;

// The click resolutions that fit the time signatures in force from `start` up to
// (not including) `end` (TL::ClickFitsMeter): 3/4 offers the quarter, the dotted
// half (one click a bar), the eighth and finer; 6/8 the dotted quarter, the dotted
// half and the eighth and finer, but not the quarter.
//
// First comes the click the song's own time signature at `start` asks for (its
// MIDI clocks per click, TL::MetronomeClickNoteValue), or its felt beat when that
// click does not fit; the rest follow from the longest note to the shortest. The
// edit tool preselects the first, so a new click region starts with the click the
// score already has.
//
// An empty or inverted range (end <= start) asks about the time signature at
// `start` alone. Empty when nothing fits (a resolution too fine for the song's
// ticks per quarter note, or time signatures that share no click).
std::vector<int> GetClickValues(const mivo_midi::SongData& song, std::uint32_t start, std::uint32_t end);

} // namespace mivo_ext::queries
