#pragma once

#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/Timeline.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TL {

// Where a click falls inside a bar. The edit grid puts a position on every click
// and the audible click sounds on the same ticks; both ask NextClickTick, so the
// two cannot drift apart.
//
// A bar clicks every `step` ticks counted from its bar line: inside a click region
// the step of the region's note value, elsewhere a step the caller chooses (the
// edit grid the beat, the audible click the song's own click). Where click regions
// overlap, the one that starts last rules; of two starting together, the later
// one given. A pickup counts from where its full bar would have begun, its
// missing ticks following the step that rules its first tick.

// One bar of a song's bar-and-beat grid (ascending by tick).
struct GridBar {
    std::size_t first = 0; // index of its first entry
    std::size_t last = 0; // one past its last entry
    std::uint32_t begin = 0; // tick of its first entry
    std::uint64_t end = 0; // tick of the next bar, or the song's end (above `begin`)
    std::int64_t line = 0; // the bar line: before `begin` for a pickup
};

// The bar holding entry `index` of `grid` (index below the grid's size). A bar
// begins at a downbeat, at the grid's first entry, or where the label changes.
GridBar BarAround(const std::vector<BarsBeats>& grid, std::size_t index, const Timeline& timeline,
    std::uint16_t ticksPerQuarter, std::uint32_t songEnd);

// A click region as the clicks see it: [start, end) clicks `step` ticks apart.
// A step of 0 (a note that is no whole number of ticks) still rules the region,
// which then clicks as outside every region.
struct ClickSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t step = 0;
};

// The span of a click edit, or empty when the edit changes no click: it has no
// length or its number is no click resolution (ClickResolution.h).
std::optional<ClickSpan> MakeClickSpan(std::uint32_t start, std::uint32_t end, int noteValue,
    const Timeline& timeline, std::uint16_t ticksPerQuarter);

// The first click of `bar` at or after `tick` (ticks before the bar line count
// from it), or empty when none is left before the bar's end. `outsideStep` is the
// step where no span rules (0 counts as 1). Allocates nothing.
std::optional<std::int64_t> NextClickTick(
    const GridBar& bar, std::span<const ClickSpan> spans, std::uint32_t outsideStep, std::int64_t tick);

} // namespace TL
