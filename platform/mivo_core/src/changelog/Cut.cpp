/*
 * Cut, an int-valued event; by default its ticks and value are zero and its id is empty.
 */
#include "mivo_core/CL/Cut.h"

namespace CL {

Cut::Cut()
    : Cut(0, 0, {}, 0)
{
}
Cut::Cut(std::uint32_t start, std::uint32_t end, std::string eventId, int value)
    : IntValueEvent(kCode, start, end, std::move(eventId), value)
{
}
Cut::~Cut() = default;

} // namespace CL
