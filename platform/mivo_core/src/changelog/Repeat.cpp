/*
 * Builds repeat events: ranged events that carry an int value through IntValueEvent under the
 * repeat code. The default has zero ticks, no id and value 0.
 */
#include "mivo_core/CL/Repeat.h"

namespace CL {

Repeat::Repeat()
    : Repeat(0, 0, {}, 0)
{
}
Repeat::Repeat(std::uint32_t start, std::uint32_t end, std::string eventId, int value)
    : IntValueEvent(kCode, start, end, std::move(eventId), value)
{
}
Repeat::~Repeat() = default;

} // namespace CL
