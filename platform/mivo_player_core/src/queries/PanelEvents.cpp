/*
 * Gathers the change log events shown in the panel, which are every event except markers, for one
 * song or for each song of the show.
 */
#include <mivo_player_core/queries/PanelEvents.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_midi/ShowData.h>

namespace mivo_ext::queries {

std::vector<std::unique_ptr<cmn::MivoEvent>> GetChangeLogPanelEvents(
    const CL::ChangeLog& changelog, const std::string& songNumber)
{
    std::vector<std::unique_ptr<cmn::MivoEvent>> events;
    const CL::SongLog* log = changelog.FindSongLog(songNumber);
    if (!log) {
        return events;
    }
    for (const cmn::MivoEvent* event : log->GetEvents()) {
        if (event->code() != CL::Marker::kCode) {
            events.push_back(event->Clone());
        }
    }
    return events;
}

EventsBySong GetChangeLogPanelEventsForAllSongs(
    const CL::ChangeLog& changelog, const mivo_midi::ShowData& show)
{
    EventsBySong bySong;
    for (const std::string& number : show.GetSongNumbers()) {
        // Songs with a log but no place in the show are left out; show songs without a log get an
        // empty list.
        bySong[number] = GetChangeLogPanelEvents(changelog, number);
    }
    return bySong;
}

} // namespace mivo_ext::queries
