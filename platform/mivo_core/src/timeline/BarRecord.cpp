#include <mivo_core/TL/BarRecord.h>

#include <stdexcept>

namespace TL {

std::uint32_t BarRecord::GetBeatTick(const std::string& label) const
{
    auto found = beatTicks_.find(label);
    if (found == beatTicks_.end()) {
        // The text callers of the bar grid have always matched on.
        throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    return found->second;
}

void BarRecord::AddBeat(const std::string& label, std::uint32_t tick)
{
    labels_.push_back(label);
    beatTicks_[label] = tick;
}

} // namespace TL
