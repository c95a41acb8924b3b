#include <mivo_player_core/queries/EditGrid.h>

#include <mivo_core/CL/SongLog.h>
#include <mivo_core/TL/ClickGrid.h>
#include <mivo_core/mivo_midi/SongData.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace mivo_ext::queries {
namespace {

// The song grid's own limit (TL::BuildBarsBeats): a click grid past it would only
// exhaust memory.
constexpr std::size_t kMaxPositions = 1u << 20;

std::vector<TL::ClickSpan> ClickSpansOf(const mivo_midi::SongData& song, const CL::SongLog& log)
{
    std::vector<TL::ClickSpan> spans;
    for (const CL::Click* click : log.GetClicks()) {
        if (!click->AppliesToThisProduct()) {
            continue;
        }
        if (const auto span = TL::MakeClickSpan(click->start(), click->end(), click->int_value(),
                song.GetTimeline(), song.GetTicksPerQuarterNote())) {
            spans.push_back(*span);
        }
    }
    return spans;
}

bool Touches(const TL::ClickSpan& span, const TL::GridBar& bar)
{
    return span.start < bar.end && span.end > bar.begin;
}

// The positions of one bar that click regions touch: every click (on the beat
// where no region rules) and the edges of the regions, numbered within the bar.
// Appends to `out`; false when the limit would be passed.
bool LayOutBar(const mivo_midi::SongData& song, const std::vector<TL::BarsBeats>& grid,
    const TL::GridBar& bar, const std::vector<TL::ClickSpan>& allSpans, std::vector<TL::BarsBeats>& out)
{
    std::vector<TL::ClickSpan> spans;
    std::copy_if(allSpans.begin(), allSpans.end(), std::back_inserter(spans),
        [&](const TL::ClickSpan& s) { return Touches(s, bar); });
    const TL::Meter& meter = song.GetTimeline().MeterAt(bar.begin);
    const std::uint32_t beat = meter.BeatTicks(song.GetTicksPerQuarterNote());

    std::vector<std::int64_t> edges { bar.begin };
    for (const TL::ClickSpan& s : spans) {
        for (const std::int64_t edge : { std::int64_t { s.start }, std::int64_t { s.end } }) {
            if (edge > bar.begin && edge < static_cast<std::int64_t>(bar.end)) {
                edges.push_back(edge);
            }
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::int32_t number = 0;
    auto edge = edges.begin();
    std::optional<std::int64_t> click = TL::NextClickTick(bar, spans, beat, bar.line);
    while (click || edge != edges.end()) {
        const std::int64_t t = !click ? *edge : edge == edges.end() ? *click : std::min(*click, *edge);
        if (click && *click == t) {
            click = TL::NextClickTick(bar, spans, beat, t + 1);
        }
        if (edge != edges.end() && *edge == t) {
            ++edge;
        }
        ++number; // a pickup's missing clicks count too
        if (t >= bar.begin) {
            if (out.size() >= kMaxPositions) {
                return false;
            }
            TL::BarsBeats position = grid[bar.first];
            position.tick = static_cast<std::uint32_t>(t);
            position.beat = number;
            out.push_back(position);
        }
    }
    return true;
}

// The click regions' positions in every bar they touch, the song's beats
// elsewhere; empty when the limit would be passed.
std::vector<TL::BarsBeats> LayOutClicks(
    const mivo_midi::SongData& song, const std::vector<TL::ClickSpan>& spans)
{
    const std::vector<TL::BarsBeats>& grid = song.GetBarsBeats();
    std::vector<TL::BarsBeats> out;
    out.reserve(grid.size());
    for (std::size_t i = 0; i < grid.size();) {
        const TL::GridBar bar
            = TL::BarAround(grid, i, song.GetTimeline(), song.GetTicksPerQuarterNote(), song.GetEndTick());
        if (std::none_of(
                spans.begin(), spans.end(), [&](const TL::ClickSpan& s) { return Touches(s, bar); })) {
            out.insert(out.end(), grid.begin() + static_cast<std::ptrdiff_t>(bar.first),
                grid.begin() + static_cast<std::ptrdiff_t>(bar.last));
        } else if (!LayOutBar(song, grid, bar, spans, out)) {
            return {};
        }
        i = bar.last;
    }
    return out;
}

} // namespace

std::vector<TL::BarsBeats> BuildEditGrid(
    const mivo_midi::SongData& song, const CL::SongLog* songLog, bool useClickGrid)
{
    const std::vector<TL::ClickSpan> spans
        = useClickGrid && songLog ? ClickSpansOf(song, *songLog) : std::vector<TL::ClickSpan> {};
    std::vector<TL::BarsBeats> grid
        = spans.empty() ? std::vector<TL::BarsBeats> {} : LayOutClicks(song, spans);
    if (grid.empty()) {
        grid = song.GetBarsBeats();
    }
    // The closing position, so that a region can end where the song does: one
    // more position of the last bar.
    if (!grid.empty() && grid.back().tick < song.GetEndTick()) {
        TL::BarsBeats closing = grid.back();
        closing.tick = song.GetEndTick();
        closing.beat += 1;
        grid.push_back(closing);
    }
    return grid;
}

} // namespace mivo_ext::queries
