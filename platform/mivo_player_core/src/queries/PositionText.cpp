/*
 * Turns ticks into readable positions for the load notices, on the song's own bars and beats when
 * it has them.
 */
#include "PositionText.h"

#include <kit/SentenceNumbers.h>
#include <mivo_core/mivo_midi/SongData.h>

namespace mivo_ext::queries::detail {

namespace numbers = kit::sentence_numbers;

std::string PositionText(const mivo_midi::SongData* song, std::uint32_t tick)
{
    if (!song || song->GetBarsBeats().empty()) {
        return "tick " + numbers::Whole(tick);
    }
    const TL::BarsBeats beat = song->GetBarBeatAt(tick);
    std::string text = "bar " + numbers::Label(beat.bar_number()) + " beat " + numbers::Whole(beat.beat);
    // Tick 500 with its beat at 480 adds " + 20 ticks". A beat found after the tick cannot name
    // it, so plain ticks are written instead.
    if (tick > beat.tick) {
        text += " + " + numbers::Whole(tick - beat.tick) + " ticks";
    } else if (tick < beat.tick) {
        return "tick " + numbers::Whole(tick);
    }
    return text;
}

std::string RegionText(
    const std::string& songNumber, const mivo_midi::SongData* song, std::uint32_t start, std::uint32_t end)
{
    return "Song " + numbers::Label(songNumber) + ", " + PositionText(song, start) + " to "
        + PositionText(song, end);
}

} // namespace mivo_ext::queries::detail
