#pragma once

#include <string>
#include <vector>

namespace CL {
class ChangeLog;
}
namespace mivo_midi {
class ShowData;
}

namespace mivo_ext::queries {

// Loop events are the edits that send playback elsewhere: vamps, repeats, cuts and
// skips. One whose end lies before its start (an older program or a hand-edited
// file wrote it; the editor makes none) would play as nothing at all, yet its
// user meant the bars between the two ticks: the fix swaps start and end. Kind,
// id, value and product stay; regions of no length are left alone (there is
// nothing to turn round). Every song log is fixed, whatever product its events are
// meant for, since both products share the file.
//
// Run on a changelog just read, before the player plays it and before a
// CL::Editor opens it (the fix is no edit to undo). Returns one sentence per
// fixed event, by song and then by the old start, e.g.
// `Song 1: the vamp "VAMP12" ended at bar 12 beat 3, before its start at bar 14
// beat 1; it now runs from bar 12 beat 3 to bar 14 beat 1.` Positions are
// counted on the song's own beats; in a song the show lacks they are ticks.
std::vector<std::string> FixInvertedLoopEvents(CL::ChangeLog& changelog, const mivo_midi::ShowData& show);

} // namespace mivo_ext::queries
