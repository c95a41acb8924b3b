/*
 * Builds vamp events: ranged events that carry an int value through IntValueEvent under the vamp
 * code, defaulting to zero.
 */
#include "mivo_core/CL/Vamp.h"

namespace CL {

Vamp::Vamp()
    : Vamp(0, 0, {}, 0)
{
}
Vamp::Vamp(std::uint32_t start, std::uint32_t end, std::string eventId, int value)
    : IntValueEvent(kCode, start, end, std::move(eventId), value)
{
}
Vamp::~Vamp() = default;

} // namespace CL
