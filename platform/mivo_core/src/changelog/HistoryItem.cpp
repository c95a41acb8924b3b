/*
 * Gives a history item's event code, taken from its after state or else its before state. Also
 * gives the sorted, distinct codes a list of items touches, skipping items that hold neither.
 */
#include "mivo_core/CL/HistoryItem.h"

#include <algorithm>

namespace CL {

int HistoryItem::GetCode() const
{
    const auto& event = after ? after : before;
    // 0 when the item holds neither state.
    return event ? event->code() : 0;
}

std::vector<int> GetAffectedCodes(const std::vector<HistoryItem>& items)
{
    std::vector<int> codes;
    for (const auto& item : items) {
        if (item.before || item.after) {
            codes.push_back(item.GetCode());
        }
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

} // namespace CL
