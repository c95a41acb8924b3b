/*
 * Runs the three load-time checks on a change log against its show, in this order: inverted loops,
 * then click edits, then tempo scale warnings. Their sentences are kept in a LoadRepairs, and the
 * getters turn those sentences into text for the user.
 */
#include <mivo_player_core/queries/LoadRepairs.h>

#include <mivo_player_core/queries/ClickEditRepair.h>
#include <mivo_player_core/queries/InvertedLoops.h>
#include <mivo_player_core/queries/TempoScaleWarnings.h>

namespace mivo_ext::queries {
namespace {

// Joins lines with single line breaks and no trailing one; no lines give an empty string.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

std::string Notice(const std::string& introduction, const std::vector<std::string>& lines)
{
    // No lines mean no notice at all; otherwise intro "X" with lines "a" and "b" gives X, a blank
    // line, a, then b.
    return lines.empty() ? std::string() : introduction + "\n\n" + Lines(lines);
}

} // namespace

LoadRepairs RepairChangeLogOnLoad(CL::ChangeLog& changelog, const mivo_midi::ShowData& show)
{
    LoadRepairs repairs;
    repairs.invertedLoopFixes = FixInvertedLoopEvents(changelog, show);
    repairs.clickEditChanges = FixClickEdits(changelog, show);
    repairs.tempoScaleWarnings = FindTempoScaleWarnings(changelog, show);
    return repairs;
}

int GetInvertedLoopEventCount(const LoadRepairs& repairs)
{
    return static_cast<int>(repairs.invertedLoopFixes.size());
}

std::string GetInvertedLoopEventDescription(const LoadRepairs& repairs)
{
    // Unlike the other notices, the inverted-loop text carries no introduction.
    return Lines(repairs.invertedLoopFixes);
}

std::string GetModifiedClickEditLog(const LoadRepairs& repairs)
{
    return Notice("Some click edits did not fit the time signature where they lie and were changed. "
                  "Please check that they click as you expect.",
        repairs.clickEditChanges);
}

std::string GetTempoScaleWarnings(const LoadRepairs& repairs)
{
    return Notice("Some tempo scale edits will not play as they read:", repairs.tempoScaleWarnings);
}

} // namespace mivo_ext::queries
