/*
 * Keeps a shifted beat tick inside the unsigned 32-bit tick range and finds the smallest shift
 * that reaches a minimum start tick. Both work in wider arithmetic, so nothing wraps.
 */
#include "ToolTicks.h"

#include <cmath>
#include <limits>

namespace mivo::qt::tool_ticks {

std::uint32_t ShiftedTick(std::uint32_t beatTick, double shift)
{
    if (std::isnan(shift)) {
        return beatTick;
    }
    const double tick = std::trunc(static_cast<double>(beatTick) + shift);
    // Example: beat 100 with a shift of -250.7 gives trunc(-150.7) = -150, which is returned as 0.
    if (tick <= 0.0) {
        return 0;
    }
    constexpr double kLast = std::numeric_limits<std::uint32_t>::max();
    return tick >= kLast ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(tick);
}

std::uint32_t ShiftFloor(std::uint32_t minStartTick, std::uint32_t beatTick)
{
    const std::int64_t distance
        = static_cast<std::int64_t>(minStartTick) - static_cast<std::int64_t>(beatTick);
    return distance > 0 ? static_cast<std::uint32_t>(distance) : 0;
}

} // namespace mivo::qt::tool_ticks
