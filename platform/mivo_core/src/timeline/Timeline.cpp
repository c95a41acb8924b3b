/*
 * Holds key, tempo and meter changes sorted by tick and answers which one is in force at a tick.
 * Both constructors leave a tempo and a meter at tick 0, which is why TempoAt and MeterAt can
 * dereference without a check. Keys may be absent entirely, and KeyAt then gives a default Key.
 * SecondsAt sums the elapsed time over the tempo segments before a tick.
 */
#include <mivo_core/TL/Timeline.h>

#include <algorithm>

namespace TL {
namespace {

// Sorted by tick, one entry per tick (the last given for it).
template <typename Entry> void Normalise(std::vector<Entry>& entries)
{
    // The stable sort keeps input order among equal ticks, so the overwrite below keeps the last
    // entry given for each tick.
    std::stable_sort(
        entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tick < b.tick; });
    std::vector<Entry> unique;
    unique.reserve(entries.size());
    for (const Entry& e : entries) {
        if (!unique.empty() && unique.back().tick == e.tick) {
            unique.back() = e;
        } else {
            unique.push_back(e);
        }
    }
    entries = std::move(unique);
}

template <typename Entry> const Entry* EntryAt(const std::vector<Entry>& entries, std::uint32_t tick)
{
    // upper_bound finds the first entry after tick. The entry before it is the latest one at or
    // before tick, or there is none when tick precedes every entry.
    auto after = std::upper_bound(
        entries.begin(), entries.end(), tick, [](std::uint32_t t, const Entry& e) { return t < e.tick; });
    return after == entries.begin() ? nullptr : &*(after - 1);
}

} // namespace

Timeline::Timeline()
    : tempos_ { Tempo {} }
    , meters_ { Meter {} }
{
}

Timeline::Timeline(std::vector<Key> keys, std::vector<Tempo> tempos, std::vector<Meter> meters)
    : keys_(std::move(keys))
    , tempos_(std::move(tempos))
    , meters_(std::move(meters))
{
    Normalise(keys_);
    Normalise(tempos_);
    Normalise(meters_);
    // Normalise has already run, so front() holds the earliest tick. A default entry is inserted
    // when none sits at tick 0.
    if (tempos_.empty() || tempos_.front().tick != 0) {
        tempos_.insert(tempos_.begin(), Tempo {});
    }
    if (meters_.empty() || meters_.front().tick != 0) {
        meters_.insert(meters_.begin(), Meter {});
    }
}

const Tempo& Timeline::TempoAt(std::uint32_t tick) const
{
    return *EntryAt(tempos_, tick);
}

const Meter& Timeline::MeterAt(std::uint32_t tick) const
{
    return *EntryAt(meters_, tick);
}

Key Timeline::KeyAt(std::uint32_t tick) const
{
    const Key* key = EntryAt(keys_, tick);
    return key ? *key : Key {};
}

double Timeline::SecondsAt(std::uint32_t tick, std::uint16_t ticksPerQuarter) const
{
    if (ticksPerQuarter == 0) {
        return 0.0;
    }
    double seconds = 0.0;
    // Each tempo runs from its own tick to the next change or to `tick`, whichever comes first.
    // For example, 960 ticks at 500000 µs per quarter and 480 ticks per quarter add 1 second.
    for (std::size_t i = 0; i < tempos_.size() && tempos_[i].tick < tick; ++i) {
        const std::uint32_t end = i + 1 < tempos_.size() ? std::min(tempos_[i + 1].tick, tick) : tick;
        seconds += static_cast<double>(end - tempos_[i].tick) * tempos_[i].microsecondsPerQuarter
            / (1e6 * ticksPerQuarter);
    }
    return seconds;
}

} // namespace TL
