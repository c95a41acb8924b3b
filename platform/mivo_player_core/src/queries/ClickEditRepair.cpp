/*
 * For each song log whose song is in the show, checks every click edit's value against the values
 * GetClickValues offers for its span. A value that is not offered is replaced by the first offered
 * one, and a sentence naming the region, the old value and the new one is returned for each
 * change. Clicks that end at or before their start, and spans for which nothing is offered, are
 * left as they are.
 */
#include <mivo_player_core/queries/ClickEditRepair.h>

#include "PositionText.h"

#include <kit/SentenceNumbers.h>

#include <mivo_player_core/queries/ClickResolutions.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_midi/ShowData.h>

#include <algorithm>

namespace mivo_ext::queries {

std::vector<std::string> FixClickEdits(CL::ChangeLog& changelog, const mivo_midi::ShowData& show)
{
    std::vector<std::string> changes;
    // The numbers and ids are collected before any edit is made, and each click is then found
    // again by its id.
    std::vector<std::string> songNumbers;
    for (const auto& [number, log] : changelog.GetSongLogs()) {
        songNumbers.push_back(number);
    }
    for (const std::string& number : songNumbers) {
        const mivo_midi::SongData* song = show.FindSong(number);
        if (!song) {
            continue;
        }
        CL::SongLog& log = *changelog.FindSongLog(number);
        std::vector<std::string> ids;
        for (const CL::Click* click : log.GetClicks()) {
            ids.push_back(click->EventId());
        }
        for (const std::string& id : ids) {
            cmn::MivoEvent& click = *log.FindEvent(CL::Click::kCode, id);
            if (click.end() <= click.start()) {
                continue;
            }
            const std::vector<int> offered = GetClickValues(*song, click.start(), click.end());
            const int old = click.int_value();
            if (offered.empty() || std::find(offered.begin(), offered.end(), old) != offered.end()) {
                continue;
            }
            // The first value offered is the one GetClickValues puts first, chosen for the meter
            // at the click's start.
            click.SetIntValue(offered.front());
            const std::string oldName = ClickNoteName(old);
            // An empty name means ClickNoteName knows no name for the old value, so the message
            // gives its number instead.
            const std::string what = oldName.empty()
                ? "the click resolution " + kit::sentence_numbers::Whole(old) + " is none the player knows"
                : "a click on every " + oldName + " does not fit the time signature there";
            changes.push_back(detail::RegionText(number, song, click.start(), click.end()) + ": " + what
                + "; it now clicks on every " + ClickNoteName(offered.front()) + ".");
        }
    }
    return changes;
}

} // namespace mivo_ext::queries
