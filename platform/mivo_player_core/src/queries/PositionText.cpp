#include "PositionText.h"

#include <mivo_core/mivo_midi/SongData.h>

namespace mivo_ext::queries::detail {

std::string PositionText(const mivo_midi::SongData* song, std::uint32_t tick)
{
    if (!song || song->GetBarsBeats().empty()) {
        return "tick " + std::to_string(tick);
    }
    const TL::BarsBeats beat = song->GetBarBeatAt(tick);
    std::string text = "bar " + beat.bar_number() + " beat " + std::to_string(beat.beat);
    if (tick > beat.tick) {
        text += " + " + std::to_string(tick - beat.tick) + " ticks";
    } else if (tick < beat.tick) {
        return "tick " + std::to_string(tick);
    }
    return text;
}

std::string RegionText(
    const std::string& songNumber, const mivo_midi::SongData* song, std::uint32_t start, std::uint32_t end)
{
    return "Song " + songNumber + ", " + PositionText(song, start) + " to " + PositionText(song, end);
}

} // namespace mivo_ext::queries::detail
