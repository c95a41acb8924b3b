#pragma once

#include <TL/Meter.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mivo_midi {
class SongData;
}

namespace mivo_ext::queries {

// What a click edit's whole number means: the note value the click sounds on,
// named the way the click pictures draw it. Powers of two are plain notes (4 a
// quarter, 8 an eighth); 3, 6, 12 and 24 are the dotted half, quarter, eighth and
// sixteenth; 7, 14 and 28 the double-dotted half, quarter and eighth (a whole bar
// of 7/8, 7/16 and 7/32). Any other number is no click resolution.
//
// Inside a click region the edit grid (EditGrid.h) has one position per click, so
// a finer click lets edits be placed more precisely.

// Ticks from one click to the next in a bar of this time signature (a note value
// is the same length in every time signature; the meter is asked so that this
// stays the one place that says what a resolution means). Empty for a number that
// is no click resolution or whose note is no whole number of ticks.
std::optional<std::uint32_t> ClickStepTicks(
    int resolution, const TL::Meter& meter, std::uint16_t ticksPerQuarter);

// "dotted quarter note"; empty for a number that is no click resolution.
std::string ClickNoteName(int resolution);

// The click resolutions that fit the time signatures in force from `start` up to
// (not including) `end`: a click fits a time signature when its note divides the
// bar evenly and either divides the felt beat or is a whole number of felt beats.
// The felt beat is the lower number's note, or three of them in compound time
// (6/8, 9/8, 12/8: a dotted quarter). So 3/4 offers the quarter, the dotted half
// (one click a bar), the eighth and finer; 6/8 the dotted quarter, the dotted half
// and the eighth and finer, but not the quarter.
//
// First comes the click the song's own time signature at `start` asks for (its
// MIDI clocks per click), or its felt beat when that click does not fit; the rest
// follow from the longest note to the shortest. The edit tool preselects the
// first, so a new click region starts with the click the score already has.
//
// An empty or inverted range (end <= start) asks about the time signature at
// `start` alone. Empty when nothing fits (a resolution too fine for the song's
// ticks per quarter note, or time signatures that share no click).
std::vector<int> GetClickValues(const mivo_midi::SongData& song, std::uint32_t start, std::uint32_t end);

} // namespace mivo_ext::queries
