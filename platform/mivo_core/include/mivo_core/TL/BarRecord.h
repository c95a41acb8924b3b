#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TL {

// One bar of a TimelineSequence: its downbeat's tick, its name and its beats by
// label ("1", "2", ...). Read by value.
class BarRecord {
public:
    BarRecord() = default;
    BarRecord(std::uint32_t tick, std::string name)
        : tick_(tick)
        , name_(std::move(name))
    {
    }

    std::uint32_t GetTick() const { return tick_; }
    const std::string& GetName() const { return name_; }
    std::size_t GetBeatCount() const { return labels_.size(); }
    // position < GetBeatCount(); not checked.
    const std::string& GetBeatLabel(std::size_t position) const { return labels_[position]; }
    // Throws std::out_of_range when the bar holds no such label.
    std::uint32_t GetBeatTick(const std::string& label) const;

    // A repeated label keeps one tick (the latest) but appears twice in the labels.
    void AddBeat(const std::string& label, std::uint32_t tick);

private:
    std::uint32_t tick_ = 0;
    std::string name_;
    std::vector<std::string> labels_;
    std::unordered_map<std::string, std::uint32_t> beatTicks_;
};

} // namespace TL
