/*
 * Lists a song's markers from the change log. The mutable overload hands out the log's own events
 * for change, and the const one hands out read-only pointers. GetMarkersForAllSongs stores each
 * marker's Clone() for every song of the show.
 */
#include <mivo_player_core/queries/Markers.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_midi/ShowData.h>

namespace mivo_ext::queries {

std::vector<cmn::MivoEvent*> GetMarkers(CL::ChangeLog& changelog, const std::string& songNumber)
{
    std::vector<cmn::MivoEvent*> markers;
    CL::SongLog* log = changelog.FindSongLog(songNumber);
    // No log for the song gives an empty list, not an error.
    if (!log) {
        return markers;
    }
    // The song log hands out its events read-only; the same events, found by kind
    // and id, can be handed out for change.
    for (const CL::Marker* marker : log->GetMarkers()) {
        markers.push_back(log->FindEvent(CL::Marker::kCode, marker->EventId()));
    }
    return markers;
}

std::vector<const cmn::MivoEvent*> GetMarkers(const CL::ChangeLog& changelog, const std::string& songNumber)
{
    std::vector<const cmn::MivoEvent*> markers;
    if (const CL::SongLog* log = changelog.FindSongLog(songNumber)) {
        for (const CL::Marker* marker : log->GetMarkers()) {
            markers.push_back(marker);
        }
    }
    return markers;
}

EventsBySong GetMarkersForAllSongs(const CL::ChangeLog& changelog, const mivo_midi::ShowData& show)
{
    EventsBySong bySong;
    for (const std::string& number : show.GetSongNumbers()) {
        // Creates the entry even for a song with no log, so every show song appears, possibly with
        // an empty list.
        auto& markers = bySong[number];
        for (const cmn::MivoEvent* marker : GetMarkers(changelog, number)) {
            markers.push_back(marker->Clone());
        }
    }
    return bySong;
}

} // namespace mivo_ext::queries
