/*
 * Builds one playable song from its SongInfo, resolution, tracks, timeline and end tick, and
 * answers bar and beat lookups over the beat grid built once in the constructor.
 */
#include <mivo_core/mivo_midi/SongData.h>

#include <mivo_core/TL/BarsBeatsGrid.h>

#include <algorithm>

namespace mivo_midi {

SongData::SongData(SongInfo info, std::uint16_t ticksPerQuarter, std::vector<VoiceTrack> tracks,
    TL::Timeline timeline, std::uint32_t endTick)
    : info_(std::move(info))
    , ticksPerQuarter_(ticksPerQuarter)
    , timeline_(std::move(timeline))
    , endTick_(endTick)
{
    // Tracks without events are dropped. The first one that IsClickTrack accepts becomes click_,
    // and every other track is stored under its track id.
    for (VoiceTrack& track : tracks) {
        if (track.GetEventCount() == 0) {
            continue; // nothing to play or mix
        }
        if (!click_ && track.IsClickTrack()) {
            // The click has its own volume and regions; it is no voice of the mix.
            click_ = std::move(track);
            continue;
        }
        const unsigned short id = track.GetTrackId();
        voices_.insert(id, std::make_unique<VoiceTrack>(std::move(track)));
    }
    // This uses the member timeline_, because the timeline parameter has already been moved from.
    barsBeats_ = TL::BuildBarsBeats(timeline_, ticksPerQuarter_, endTick_, info_.barNaming);
}

// Returns the last beat at or before tick. Ticks before the first beat get the first beat, and an
// empty grid gives a default BarsBeats. For example, with beats at 0, 480 and 960, tick 700 finds
// 960 by upper_bound and returns the beat at 480.
TL::BarsBeats SongData::GetBarBeatAt(std::uint32_t tick) const
{
    if (barsBeats_.empty()) {
        return {};
    }
    auto after = std::upper_bound(barsBeats_.begin(), barsBeats_.end(), tick,
        [](std::uint32_t t, const TL::BarsBeats& b) { return t < b.tick; });
    return after == barsBeats_.begin() ? barsBeats_.front() : *(after - 1);
}

std::string SongData::GetBarString(std::uint32_t tick) const
{
    return GetBarBeatAt(tick).bar_number();
}

// A linear scan that returns the tick of the first beat carrying the label, which is the earliest
// beat of that bar, or nullopt when no beat has it.
std::optional<std::uint32_t> SongData::GetBarTick(const std::string& label) const
{
    for (const TL::BarsBeats& beat : barsBeats_) {
        if (beat.bar_number() == label) {
            return beat.tick;
        }
    }
    return std::nullopt;
}

} // namespace mivo_midi
