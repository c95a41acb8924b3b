#pragma once

#include <mivo_core/TL/BarRecord.h>
#include <mivo_core/cmn/SequenceTemplate.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TL {

// A song's beats in tick order plus its bars in the order they were met. T is a
// grid entry such as TL::BarsBeats: `tick` (uint32), `beat` (int32, 1 = downbeat),
// `bar_number()`, `WriteString()`, `evt_code`, and a fixed binary layout.
// Entries must come in ascending tick order with every beat after its downbeat.
template <typename T> class TimelineSequence : public cmn::SequenceTemplate<T> {
public:
    TimelineSequence() = default;
    // Throws std::runtime_error "barBeat with duplicate tick index." when two
    // successive downbeats share a tick.
    explicit TimelineSequence(const cmn::SequenceTemplate<T>& entries)
        : TimelineSequence(entries.GetEntries())
    {
    }
    explicit TimelineSequence(std::vector<T> entries)
        : cmn::SequenceTemplate<T>(std::move(entries))
    {
        BuildBars();
    }

    void Write(std::ostream& out) const override
    {
        static_assert(
            std::endian::native == std::endian::little, "the binary form is the little-endian memory image");
        static_assert(std::is_trivially_copyable_v<T>);
        const unsigned char code = this->GetEventCode();
        out.put(static_cast<char>(code));
        const auto count = static_cast<std::uint32_t>(this->entries_.size());
        char countBytes[4];
        std::memcpy(countBytes, &count, sizeof count);
        out.write(countBytes, sizeof countBytes);
        if (!this->entries_.empty()) {
            out.write(reinterpret_cast<const char*>(this->entries_.data()),
                static_cast<std::streamsize>(this->entries_.size() * sizeof(T)));
        }
    }

    // The beat nearest to `tick`; a tick exactly between two beats gives the earlier
    // one. 0 for an empty sequence.
    std::uint32_t GetNearestBeatTick(std::uint32_t tick) const
    {
        const auto& e = this->entries_;
        if (e.empty()) {
            return 0;
        }
        const std::size_t last = e.size() - 1;
        std::size_t firstAbove = e.size();
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (e[i].tick > tick) {
                firstAbove = i;
                break;
            }
        }
        std::size_t previous = firstAbove == 0 ? 0 : firstAbove - 1;
        if (firstAbove == e.size()) {
            previous = e.size();
        }
        previous = std::min(previous, last);
        std::size_t next = 0;
        for (std::size_t i = e.size(); i-- > 0;) {
            if (e[i].tick < tick) {
                next = i + 1;
                break;
            }
        }
        next = std::min(next, last);
        const std::uint32_t p = e[previous].tick;
        const std::uint32_t n = e[next].tick;
        return static_cast<std::uint32_t>(n - tick) < static_cast<std::uint32_t>(tick - p) ? n : p;
    }

    std::size_t GetBarCount() const { return bars_.size(); }
    // position < GetBarCount(); not checked.
    BarRecord GetBar(std::size_t position) const { return bars_[position]; }

private:
    static constexpr std::uint32_t kNoBar = std::numeric_limits<std::uint32_t>::max();

    void BuildBars()
    {
        std::uint32_t currentBarTick = kNoBar;
        for (const T& entry : this->entries_) {
            if (entry.beat == 1) {
                if (entry.tick == currentBarTick) {
                    throw std::runtime_error("barBeat with duplicate tick index.");
                }
                currentBarTick = entry.tick;
                BarRecord& bar = PutBar(entry.tick, BarRecord(entry.tick, entry.bar_number()));
                bar.AddBeat("1", entry.tick);
            } else {
                auto found = barIndexByTick_.find(currentBarTick);
                // Beats ahead of the first downbeat are a pickup bar: it stands at
                // its first beat under the label its beats carry.
                BarRecord& bar = found != barIndexByTick_.end()
                    ? bars_[found->second]
                    : PutBar(currentBarTick, BarRecord(entry.tick, entry.bar_number()));
                bar.AddBeat(std::to_string(entry.beat), entry.tick);
            }
        }
    }

    // Inserts under `key`, or replaces the record already there in its place.
    BarRecord& PutBar(std::uint32_t key, BarRecord record)
    {
        auto [it, inserted] = barIndexByTick_.try_emplace(key, bars_.size());
        if (inserted) {
            bars_.push_back(std::move(record));
        } else {
            bars_[it->second] = std::move(record);
        }
        return bars_[it->second];
    }

    // Bars in insertion order, found by downbeat tick through the index.
    std::vector<BarRecord> bars_;
    std::unordered_map<std::uint32_t, std::size_t> barIndexByTick_;
};

} // namespace TL
