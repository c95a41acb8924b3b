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

// What the player changed in a changelog as it loaded it, and what it found that
// will not play as written: the texts of the notices shown after a show or a
// changelog is loaded. Keep it with the loaded changelog; a new changelog file
// gets a new one.
struct LoadRepairs {
    std::vector<std::string> invertedLoopFixes; // FixInvertedLoopEvents
    std::vector<std::string> clickEditChanges; // FixClickEdits
    std::vector<std::string> tempoScaleWarnings; // FindTempoScaleWarnings, after the fixes
};

// Fixes inverted loop events and click edits that do not fit, then looks for tempo
// scales that will not play as written. Run on a changelog just read from its
// file, before the player plays it and before a CL::Editor opens it. A read-only
// changelog (a newer file format) is fixed too: it is played, never saved.
LoadRepairs RepairChangeLogOnLoad(CL::ChangeLog& changelog, const mivo_midi::ShowData& show);

// The number of loop events turned round.
int GetInvertedLoopEventCount(const LoadRepairs& repairs);
// Their sentences, one a line; the notice puts its own introduction before them.
std::string GetInvertedLoopEventDescription(const LoadRepairs& repairs);
// The whole notice on changed click edits (an introduction, a blank line, one
// sentence a line); empty when none changed.
std::string GetModifiedClickEditLog(const LoadRepairs& repairs);
// The whole notice on tempo scales, as above; empty when there is nothing to say.
std::string GetTempoScaleWarnings(const LoadRepairs& repairs);

} // namespace mivo_ext::queries
