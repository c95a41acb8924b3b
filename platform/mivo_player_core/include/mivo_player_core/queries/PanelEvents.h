#pragma once

#include <mivo_core/cmn/MivoEvent.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CL {
class ChangeLog;
}
namespace mivo_midi {
class ShowData;
}

namespace mivo_ext::queries {

// Owned copies of events per song number, in the plain byte-wise order of the
// numbers (a report lists song "10" before "2").
using EventsBySong = std::map<std::string, std::vector<std::unique_ptr<cmn::MivoEvent>>>;

// The events the event list shows for a song: every edit but the markers (they
// have a list of their own), whatever product it is meant for (the list marks
// those for one product only) and whether or not it is well formed, in the song
// log's tick order. Copies, so the list keeps them across changes of the
// changelog. Empty for a song without edits.
//
// Read the changelog on the thread that changes it (the GUI thread, through
// CL::Editor) or under mivo_ext::ActiveChangeLogShared.
std::vector<std::unique_ptr<cmn::MivoEvent>> GetChangeLogPanelEvents(
    const CL::ChangeLog& changelog, const std::string& songNumber);

// The same for every song of the show, each song present even without edits (a
// report gives it a section saying so). Song logs of songs the show does not
// have are left out: no bar of theirs can be named.
EventsBySong GetChangeLogPanelEventsForAllSongs(
    const CL::ChangeLog& changelog, const mivo_midi::ShowData& show);

} // namespace mivo_ext::queries
