#include <mivo_player_core/queries/EditGrid.h>

#include <mivo_player_core/queries/ClickResolutions.h>

#include <CL/SongLog.h>
#include <mivo_midi/SongData.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

namespace mivo_ext::queries {
namespace {

// The song grid's own limit (TL::BuildBarsBeats): a click grid past it would only
// exhaust memory.
constexpr std::size_t kMaxPositions = 1u << 20;

struct ClickRegion {
    std::int64_t start;
    std::int64_t end;
    int resolution;
    std::size_t order; // place in the song log, for regions that start together
};

std::vector<ClickRegion> ClickRegionsOf(const CL::SongLog& log)
{
    std::vector<ClickRegion> regions;
    std::size_t order = 0;
    for (const CL::Click* click : log.GetClicks()) {
        ++order;
        if (click->AppliesToThisProduct() && click->end() > click->start()
            && !ClickNoteName(click->int_value()).empty()) {
            regions.push_back({ click->start(), click->end(), click->int_value(), order });
        }
    }
    return regions;
}

// The click region in force at a tick: of those holding it, the one that starts
// last.
const ClickRegion* RulingRegion(const std::vector<ClickRegion>& regions, std::int64_t tick)
{
    const ClickRegion* ruling = nullptr;
    for (const ClickRegion& r : regions) {
        if (r.start <= tick && tick < r.end
            && (!ruling || r.start > ruling->start
                || (r.start == ruling->start && r.order > ruling->order))) {
            ruling = &r;
        }
    }
    return ruling;
}

bool SameBar(const TL::BarsBeats& a, const TL::BarsBeats& b)
{
    return std::memcmp(a.label, b.label, TL::BarsBeats::kMaxLabelBytes) == 0;
}

// One bar of the song grid: entries [first, last), its downbeat (or first beat)
// at `begin`, the next bar (or the song's end) at `end`.
struct Bar {
    std::size_t first;
    std::size_t last;
    std::int64_t begin;
    std::int64_t end;
};

std::vector<Bar> BarsOf(const std::vector<TL::BarsBeats>& grid, std::uint32_t songEnd)
{
    std::vector<Bar> bars;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (i == 0 || grid[i].IsDownbeat() || !SameBar(grid[i], grid[i - 1])) {
            if (!bars.empty()) {
                bars.back().last = i;
                bars.back().end = grid[i].tick;
            }
            bars.push_back(
                { i, grid.size(), grid[i].tick, std::max<std::int64_t>(songEnd, grid[i].tick + 1) });
        }
    }
    return bars;
}

// The positions of one bar that click regions touch, numbered within the bar.
// Appends to `out`; false when the limit would be passed.
bool LayOutBar(const mivo_midi::SongData& song, const std::vector<TL::BarsBeats>& grid, const Bar& bar,
    const std::vector<ClickRegion>& allRegions, std::vector<TL::BarsBeats>& out)
{
    std::vector<ClickRegion> regions;
    std::copy_if(allRegions.begin(), allRegions.end(), std::back_inserter(regions),
        [&](const ClickRegion& r) { return r.start < bar.end && r.end > bar.begin; });
    const std::uint16_t tpq = song.GetTicksPerQuarterNote();
    const TL::Meter& meter = song.GetTimeline().MeterAt(static_cast<std::uint32_t>(bar.begin));
    const std::int64_t beat = std::max<std::int64_t>(1, meter.BeatTicks(tpq));
    // Where the full bar would begin: a pickup's first beat is not its downbeat.
    const std::int64_t nominal = bar.begin - (grid[bar.first].beat - 1) * beat;
    // Ticks before the bar's first (a pickup's missing beats) count as it does.
    auto rulingAt = [&](std::int64_t tick) { return RulingRegion(regions, std::max(tick, bar.begin)); };
    // A resolution whose note is no whole number of ticks leaves the beats.
    auto stepOf = [&](const ClickRegion* r) -> std::int64_t {
        const auto step = r ? ClickStepTicks(r->resolution, meter, tpq) : std::nullopt;
        return step && *step > 0 ? *step : beat;
    };

    std::vector<std::int64_t> candidates;
    auto addSteps = [&](std::int64_t step) {
        const auto count = static_cast<std::size_t>((bar.end - nominal) / step);
        if (count + candidates.size() + out.size() > kMaxPositions) {
            return false;
        }
        for (std::int64_t t = nominal; t < bar.end; t += step) {
            candidates.push_back(t);
        }
        return true;
    };
    if (!addSteps(beat)) {
        return false;
    }
    std::vector<std::int64_t> edges { bar.begin };
    for (const ClickRegion& r : regions) {
        if (!addSteps(stepOf(&r))) {
            return false;
        }
        edges.push_back(r.start);
        edges.push_back(r.end);
    }
    candidates.insert(candidates.end(), edges.begin(), edges.end());
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    std::int32_t number = 0;
    for (std::int64_t t : candidates) {
        if (t < nominal || t >= bar.end) {
            continue;
        }
        const std::int64_t step = stepOf(rulingAt(t));
        const bool isEdge = t >= bar.begin && std::find(edges.begin(), edges.end(), t) != edges.end();
        if (!isEdge && (t - nominal) % step != 0) {
            continue;
        }
        ++number;
        if (t >= bar.begin) {
            TL::BarsBeats position = grid[bar.first];
            position.tick = static_cast<std::uint32_t>(t);
            position.beat = number;
            out.push_back(position);
        }
    }
    return out.size() <= kMaxPositions;
}

} // namespace

std::vector<TL::BarsBeats> BuildEditGrid(
    const mivo_midi::SongData& song, const CL::SongLog* songLog, bool useClickGrid)
{
    const std::vector<TL::BarsBeats>& grid = song.GetBarsBeats();
    if (!useClickGrid || !songLog) {
        return grid;
    }
    const std::vector<ClickRegion> regions = ClickRegionsOf(*songLog);
    if (regions.empty()) {
        return grid;
    }

    std::vector<TL::BarsBeats> out;
    out.reserve(grid.size());
    for (const Bar& bar : BarsOf(grid, song.GetEndTick())) {
        const bool touched = std::any_of(regions.begin(), regions.end(),
            [&](const ClickRegion& r) { return r.start < bar.end && r.end > bar.begin; });
        if (!touched) {
            out.insert(out.end(), grid.begin() + static_cast<std::ptrdiff_t>(bar.first),
                grid.begin() + static_cast<std::ptrdiff_t>(bar.last));
        } else if (!LayOutBar(song, grid, bar, regions, out)) {
            return grid;
        }
    }
    return out;
}

} // namespace mivo_ext::queries
