/*
 * Finds tempo scale edits that will not play as they read and writes one warning per edit, naming
 * its region and the problem. Songs missing from the show and scales not meant for this product
 * are passed over; Problem checks each remaining scale.
 */
#include <mivo_player_core/queries/TempoScaleWarnings.h>

#include "PositionText.h"

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_midi/ShowData.h>

#include <kit/SentenceNumbers.h>

#include <cmath>

namespace mivo_ext::queries {
namespace {

// The changelog editor's range of tempo-scale factors.
constexpr double kLowestScale = 0.25;
constexpr double kHighestScale = 4.0;

// As the event list writes a tempo scale: to at most two decimals.
std::string PercentText(double factor)
{
    const double percent = factor * 100.0;
    // A finite factor can still overflow: 1e308 times 100 is infinite.
    if (!std::isfinite(percent)) {
        return "an unreadable amount";
    }
    return kit::sentence_numbers::Percent(percent, 2);
}

// Checks run in order and the first that matches is reported, so factor 0 with its end before its
// start is named only as unplayable. An empty result means no problem.
std::string Problem(const cmn::MivoEvent& scale, const mivo_midi::SongData& song)
{
    const double factor = scale.float_value();
    const std::string amount = "the tempo scale of " + PercentText(factor);
    if (!std::isfinite(factor) || factor <= 0.0) {
        return amount + " cannot be played; the region keeps its own tempo.";
    }
    if (scale.end() <= scale.start()) {
        return amount + " ends at or before its start and has no effect.";
    }
    if (scale.start() >= song.GetEndTick()) {
        return amount + " lies past the end of the song and has no effect.";
    }
    // Reached only for a positive, finite factor on a region inside the song, so 5.0 lands here.
    if (factor < kLowestScale || factor > kHighestScale) {
        return amount + " lies outside the " + PercentText(kLowestScale) + " to " + PercentText(kHighestScale)
            + " that edits allow; it is played as it is.";
    }
    return {};
}

} // namespace

std::vector<std::string> FindTempoScaleWarnings(
    const CL::ChangeLog& changelog, const mivo_midi::ShowData& show)
{
    std::vector<std::string> warnings;
    for (const auto& [number, log] : changelog.GetSongLogs()) {
        const mivo_midi::SongData* song = show.FindSong(number);
        if (!song) {
            continue;
        }
        for (const CL::TempoScale* scale : log.GetTempoScales()) {
            if (!scale->AppliesToThisProduct()) {
                continue;
            }
            const std::string problem = Problem(*scale, *song);
            if (!problem.empty()) {
                warnings.push_back(
                    detail::RegionText(number, song, scale->start(), scale->end()) + ": " + problem);
            }
        }
    }
    return warnings;
}

} // namespace mivo_ext::queries
