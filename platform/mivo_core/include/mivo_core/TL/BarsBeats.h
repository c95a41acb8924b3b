#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace TL {

// One beat of a song's bar-and-beat grid. Sixteen bytes that are written to files
// as they lie in memory, so the layout is fixed: tick at byte 0, the bar's label at
// bytes 4-11, the beat number at byte 12.
struct BarsBeats {
    // Event code of grid entries in sequences (distinct from every edit code).
    static constexpr unsigned char evt_code = 0x62;
    static constexpr std::size_t kMaxLabelBytes = 8;

    std::uint32_t tick = 0;
    // The bar's label ("12", "12A", "0"): UTF-8, padded with NUL bytes; a label of
    // exactly eight bytes has no terminating NUL.
    char label[kMaxLabelBytes] = {};
    // Beat within the bar, 1 for the downbeat. A pickup bar's beats carry the
    // numbers they would have at the end of a full bar (beat 4 of a 4/4 pickup).
    std::int32_t beat = 0;

    BarsBeats() = default;
    // Throws std::length_error when the label is longer than kMaxLabelBytes bytes.
    BarsBeats(std::uint32_t tick, std::string_view barLabel, std::int32_t beat);

    // The label of this beat's bar as text (it need not be a plain number).
    std::string bar_number() const;
    bool IsDownbeat() const { return beat == 1; }

    // "bar 12A beat 3 tick 15360"
    std::string WriteString() const;

    static bool LabelFits(std::string_view barLabel) { return barLabel.size() <= kMaxLabelBytes; }

    friend bool operator==(const BarsBeats& a, const BarsBeats& b);
};

static_assert(sizeof(BarsBeats) == 16);
static_assert(std::is_standard_layout_v<BarsBeats> && std::is_trivially_copyable_v<BarsBeats>);
static_assert(offsetof(BarsBeats, tick) == 0 && offsetof(BarsBeats, beat) == 12);

} // namespace TL
