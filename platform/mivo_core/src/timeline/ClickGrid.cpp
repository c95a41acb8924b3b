/*
 * Places metronome clicks within one bar of an edit grid. BarAround finds the grid entries of the
 * bar that holds an index, together with the bar's tick range and its bar line. MakeClickSpan
 * turns a note value into a span with a tick step. NextClickTick walks the bar from a tick. For
 * each stretch it asks RulingSpan which span governs it and NextEdge where it ends, and returns
 * the first multiple of the step, counted from the bar line, that falls inside that stretch.
 */
#include <mivo_core/TL/ClickGrid.h>

#include <mivo_core/TL/ClickResolution.h>

#include <algorithm>
#include <cstring>

namespace TL {
namespace {

// An entry starts a bar when it is the first entry, a downbeat, or when its label bytes differ
// from those of the entry before it.
bool StartsBar(const std::vector<BarsBeats>& grid, std::size_t i)
{
    return i == 0 || grid[i].IsDownbeat()
        || std::memcmp(grid[i].label, grid[i - 1].label, BarsBeats::kMaxLabelBytes) != 0;
}

// The span ruling `tick`: of those holding it, the one that starts last.
const ClickSpan* RulingSpan(std::span<const ClickSpan> spans, std::int64_t tick)
{
    const ClickSpan* ruling = nullptr;
    for (const ClickSpan& s : spans) {
        // The `>=` lets a later-listed span with the same start replace an earlier one, so ties go
        // to the span listed last.
        if (s.start <= tick && tick < s.end && (!ruling || s.start >= ruling->start)) {
            ruling = &s;
        }
    }
    return ruling;
}

// The first span edge after `tick`, or `limit`.
std::int64_t NextEdge(std::span<const ClickSpan> spans, std::int64_t tick, std::int64_t limit)
{
    std::int64_t edge = limit;
    for (const ClickSpan& s : spans) {
        if (s.start > tick) {
            edge = std::min<std::int64_t>(edge, s.start);
        }
        if (s.end > tick) {
            edge = std::min<std::int64_t>(edge, s.end);
        }
    }
    return edge;
}

} // namespace

GridBar BarAround(const std::vector<BarsBeats>& grid, std::size_t index, const Timeline& timeline,
    std::uint16_t ticksPerQuarter, std::uint32_t songEnd)
{
    GridBar bar;
    bar.first = index;
    // Entry 0 always starts a bar, so this walk back stops there at the latest.
    while (!StartsBar(grid, bar.first)) {
        --bar.first;
    }
    bar.last = index + 1;
    while (bar.last < grid.size() && !StartsBar(grid, bar.last)) {
        ++bar.last;
    }
    bar.begin = grid[bar.first].tick;
    const std::uint64_t next = bar.last < grid.size() ? grid[bar.last].tick : songEnd;
    // The bar spans at least one tick, even when the next bar or songEnd does not lie after begin.
    bar.end = std::max<std::uint64_t>(next, static_cast<std::uint64_t>(bar.begin) + 1);
    const std::int64_t beat = timeline.MeterAt(bar.begin).BeatTicks(ticksPerQuarter);
    // The bar line is where beat 1 would fall. For a pickup starting on beat 3 with 480-tick
    // beats, line is begin − 960.
    bar.line = bar.begin - static_cast<std::int64_t>(grid[bar.first].beat - 1) * beat;
    return bar;
}

std::optional<ClickSpan> MakeClickSpan(std::uint32_t start, std::uint32_t end, int noteValue,
    const Timeline& timeline, std::uint16_t ticksPerQuarter)
{
    // An empty range or an unknown note value gives no span. A known value whose step cannot be
    // computed gets step 0, which NextClickTick treats like the click outside any span.
    if (end <= start || ClickNoteName(noteValue).empty()) {
        return std::nullopt;
    }
    const auto step = ClickStepTicks(noteValue, timeline.MeterAt(start), ticksPerQuarter);
    return ClickSpan { start, end, step.value_or(0) };
}

std::optional<std::int64_t> NextClickTick(
    const GridBar& bar, std::span<const ClickSpan> spans, std::uint32_t outsideStep, std::int64_t tick)
{
    const auto end = static_cast<std::int64_t>(bar.end);
    std::int64_t from = std::max(tick, bar.line);
    while (from < end) {
        // The pickup's missing ticks follow its first tick.
        const std::int64_t at = std::max<std::int64_t>(from, bar.begin);
        const ClickSpan* ruling = RulingSpan(spans, at);
        const std::int64_t step
            = std::max<std::int64_t>(1, ruling && ruling->step > 0 ? ruling->step : outsideStep);
        const std::int64_t stretchEnd = NextEdge(spans, at, end);
        const std::int64_t click = bar.line + (from - bar.line + step - 1) / step * step;
        if (click < stretchEnd) {
            return click;
        }
        // No click fits in this stretch, so the search continues from the next span edge, where
        // the step may change.
        from = stretchEnd;
    }
    return std::nullopt;
}

} // namespace TL
