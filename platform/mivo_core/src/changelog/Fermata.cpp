/*
 * Builds Fermata, an IntValueEvent under kCode. The default event has zero ticks, an empty id and
 * value 0.
 */
#include "mivo_core/CL/Fermata.h"

namespace CL {

Fermata::Fermata()
    : Fermata(0, 0, {}, 0)
{
}
Fermata::Fermata(std::uint32_t start, std::uint32_t end, std::string eventId, int value)
    : IntValueEvent(kCode, start, end, std::move(eventId), value)
{
}
Fermata::~Fermata() = default;

} // namespace CL
