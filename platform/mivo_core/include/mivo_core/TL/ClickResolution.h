#pragma once

#include <mivo_core/TL/Meter.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace TL {

// What a click edit's whole number means: the note value the click sounds on,
// named the way the click pictures draw it. Powers of two are plain notes (4 a
// quarter, 8 an eighth); 3, 6, 12 and 24 are the dotted half, quarter, eighth and
// sixteenth; 7, 14 and 28 the double-dotted half, quarter and eighth (a whole bar
// of 7/8, 7/16 and 7/32). Any other number is no click resolution.
//
// The edit grid places its positions and the audible click sounds on the same
// ticks (ClickGrid.h), so both read the number through these functions only.

// Ticks from one click to the next in a bar of this time signature (a note value
// is the same length in every time signature; the meter is asked so that this
// stays the one place that says what a resolution means). Empty for a number that
// is no click resolution or whose note is no whole number of ticks.
std::optional<std::uint32_t> ClickStepTicks(int noteValue, const Meter& meter, std::uint16_t ticksPerQuarter);

// "dotted quarter note"; empty for a number that is no click resolution.
std::string ClickNoteName(int noteValue);

// Every click resolution, the longest note first.
std::span<const int> ClickNoteValues();

// The beat a listener counts: the lower number's note, or three of them in
// compound time (6/8, 9/8, 12/8: a dotted quarter).
std::uint64_t FeltBeatTicks(const Meter& meter, std::uint16_t ticksPerQuarter);

// Whether clicks this far apart suit the time signature: they divide the bar
// evenly and either divide the felt beat or are a whole number of felt beats. So
// 3/4 takes the quarter, the dotted half (one click a bar), the eighth and finer;
// 6/8 the dotted quarter, the dotted half and the eighth and finer, but not the
// quarter.
bool ClickFitsMeter(std::uint64_t clickTicks, const Meter& meter, std::uint16_t ticksPerQuarter);

// The click resolution the time signature itself asks for: the note as long as
// its MIDI clocks per click (24 a quarter note). 0 when the file's click is no
// whole number of ticks or no click resolution (a triplet, say).
int MetronomeClickNoteValue(const Meter& meter, std::uint16_t ticksPerQuarter);

// Ticks between the clicks a song sounds where no click region is: the time
// signature's own metronome click where it suits the time signature, else every
// beat of the lower number (eighths in 6/8). At least 1.
std::uint32_t DefaultClickTicks(const Meter& meter, std::uint16_t ticksPerQuarter);

} // namespace TL
