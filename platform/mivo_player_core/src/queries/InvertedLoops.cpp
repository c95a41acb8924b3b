/*
 * Swaps start and end of each loop event (vamp, repeat, cut, fermata) whose end lies before its
 * start, and returns one sentence per swap. For each song, the inverted events are listed first,
 * then fetched for change by code and id, swapped and described; the log is reordered once
 * afterwards.
 */
#include <mivo_player_core/queries/InvertedLoops.h>

#include "PositionText.h"

#include <kit/SentenceNumbers.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_midi/ShowData.h>

#include <utility>

namespace mivo_ext::queries {
namespace {

// A null result marks a code that is no loop kind; FixInvertedLoopEvents relies on it to pick
// events.
const char* LoopName(unsigned char code)
{
    switch (code) {
    case CL::Vamp::kCode:
        return "vamp";
    case CL::Repeat::kCode:
        return "repeat";
    case CL::Cut::kCode:
        return "cut";
    case CL::Fermata::kCode:
        return "skip";
    default:
        return nullptr;
    }
}

} // namespace

std::vector<std::string> FixInvertedLoopEvents(CL::ChangeLog& changelog, const mivo_midi::ShowData& show)
{
    std::vector<std::string> fixes;
    // The numbers are gathered before anything changes, so the edits below happen outside the walk
    // over GetSongLogs.
    std::vector<std::string> songNumbers;
    for (const auto& [number, log] : changelog.GetSongLogs()) {
        songNumbers.push_back(number);
    }
    for (const std::string& number : songNumbers) {
        CL::SongLog& log = *changelog.FindSongLog(number);
        // May be null; PositionText then writes plain ticks.
        const mivo_midi::SongData* song = show.FindSong(number);

        std::vector<std::pair<unsigned char, std::string>> inverted;
        for (const cmn::MivoEvent* event : log.GetEvents()) {
            if (LoopName(event->code()) && event->end() < event->start()) {
                inverted.emplace_back(event->code(), event->EventId());
            }
        }
        for (const auto& [code, id] : inverted) {
            cmn::MivoEvent& event = *log.FindEvent(code, id);
            // Start 960, end 480 becomes start 480, end 960.
            const std::uint32_t start = event.end();
            const std::uint32_t end = event.start();
            event.SetStart(start);
            event.SetEnd(end);
            fixes.push_back("Song " + kit::sentence_numbers::Label(number) + ": the " + LoopName(code) + " \""
                + id + "\" ended at " + detail::PositionText(song, start) + ", before its start at "
                + detail::PositionText(song, end) + "; it now runs from " + detail::PositionText(song, start)
                + " to " + detail::PositionText(song, end) + ".");
        }
        if (!inverted.empty()) {
            log.Reorder();
        }
    }
    return fixes;
}

} // namespace mivo_ext::queries
