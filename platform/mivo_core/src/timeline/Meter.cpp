/*
 * Converts a time signature into the tick lengths of one beat and of one bar.
 */
#include <mivo_core/TL/Meter.h>

namespace TL {

std::uint32_t Meter::BeatTicks(std::uint16_t ticksPerQuarter) const
{
    if (denominator <= 0) {
        return 0;
    }
    // The beat is the lower number's note: 4 × 480 / 8 = 240 ticks for an eighth. A non-positive
    // denominator or numerator gives 0.
    return static_cast<std::uint32_t>(4u * ticksPerQuarter / static_cast<unsigned>(denominator));
}

std::uint32_t Meter::BarTicks(std::uint16_t ticksPerQuarter) const
{
    return numerator <= 0 ? 0 : BeatTicks(ticksPerQuarter) * static_cast<std::uint32_t>(numerator);
}

} // namespace TL
