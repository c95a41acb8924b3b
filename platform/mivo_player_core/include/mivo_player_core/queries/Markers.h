#pragma once

#include <mivo_player_core/queries/PanelEvents.h>

#include <mivo_core/cmn/MivoEvent.h>

#include <string>
#include <vector>

namespace CL {
class ChangeLog;
}
namespace mivo_midi {
class ShowData;
}

namespace mivo_ext::queries {

// A song's markers in ascending tick order (markers on one tick in the song log's
// order), for every product: the marker list and the timeline show the same
// markers, and the list's rows index this vector. The pointers point into the
// changelog and stay valid until that marker is deleted (CL::SongLog keeps an
// event's address); change them only through CL::Editor. Empty for a song
// without edits.
std::vector<cmn::MivoEvent*> GetMarkers(CL::ChangeLog& changelog, const std::string& songNumber);
std::vector<const cmn::MivoEvent*> GetMarkers(const CL::ChangeLog& changelog, const std::string& songNumber);

// Copies of the markers of every song of the show, in the same order; each song of
// the show present, also without markers, as in GetChangeLogPanelEventsForAllSongs.
EventsBySong GetMarkersForAllSongs(const CL::ChangeLog& changelog, const mivo_midi::ShowData& show);

} // namespace mivo_ext::queries
