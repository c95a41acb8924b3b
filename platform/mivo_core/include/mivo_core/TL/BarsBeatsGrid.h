#pragma once

#include <mivo_core/TL/BarNaming.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/Timeline.h>

#include <cstdint>
#include <vector>

namespace TL {

// The beats of a song from tick 0 up to (not including) endTick, in tick order,
// following the meter map: every meter starts a new bar at its tick, a bar holds
// numerator beats of 4 * ticksPerQuarter / denominator ticks.
// Throws std::invalid_argument (with a sentence) when the naming cannot be applied:
// an inserted bar follows a label the song does not have, a label is longer than
// BarsBeats::kMaxLabelBytes, a pickup is not shorter than its bar, or a meter is
// unusable (zero numerator, denominator not a power of two).
std::vector<BarsBeats> BuildBarsBeats(const Timeline& timeline, std::uint16_t ticksPerQuarter,
    std::uint32_t endTick, const BarNaming& naming = {});

} // namespace TL
