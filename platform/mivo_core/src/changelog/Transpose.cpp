/*
 * Builds transposition events: ranged events that carry an int value through IntValueEvent under
 * the transpose code. The default has zero ticks, no id and value 0.
 */
#include "mivo_core/CL/Transpose.h"

namespace CL {

Transpose::Transpose()
    : Transpose(0, 0, {}, 0)
{
}
Transpose::Transpose(std::uint32_t start, std::uint32_t end, std::string eventId, int value)
    : IntValueEvent(kCode, start, end, std::move(eventId), value)
{
}
Transpose::~Transpose() = default;

} // namespace CL
