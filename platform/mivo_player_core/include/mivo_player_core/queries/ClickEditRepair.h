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

// A click edit whose resolution is not among those GetClickValues offers for its
// region (the score's time signature changed since, or another program wrote it)
// would click across the bar lines and put the edit grid out of step with the
// bars. It is set to the first resolution offered there, the score's own click
// when that fits. Clicks of songs the show lacks, clicks whose region is empty or
// inverted, and clicks where nothing fits are left as they are.
//
// Run on a changelog just read, before the player plays it and before a
// CL::Editor opens it. Returns one sentence per changed click, by song and tick,
// e.g. `Song 2, bar 5 beat 1 to bar 9 beat 1: a click on every half note does not
// fit the time signature there; it now clicks on every quarter note.`
std::vector<std::string> FixClickEdits(CL::ChangeLog& changelog, const mivo_midi::ShowData& show);

} // namespace mivo_ext::queries
