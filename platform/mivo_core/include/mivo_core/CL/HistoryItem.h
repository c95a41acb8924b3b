#pragma once

#include <mivo_core/cmn/MivoEvent.h>

#include <memory>
#include <string>
#include <vector>

namespace CL {

// One change of one event, as the editor's undo history keeps it: copies of the
// event before and after (never pointers into the changelog).
struct HistoryItem {
    enum class Action { Added, Deleted, Changed };

    Action action = Action::Changed;
    std::string songNumber;
    std::shared_ptr<const cmn::MivoEvent> before; // empty for Added
    std::shared_ptr<const cmn::MivoEvent> after; // empty for Deleted

    // The kind code of the event.
    int GetCode() const;
};

// The kind codes that the items touch, each once, ascending.
std::vector<int> GetAffectedCodes(const std::vector<HistoryItem>& items);

} // namespace CL
