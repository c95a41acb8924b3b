/*
 * A point event: its end is always 0, and its one value is an int.
 */
#include "mivo_core/CL/Caesura.h"

namespace CL {

Caesura::Caesura()
    : Caesura(0, {}, 0)
{
}
Caesura::Caesura(std::uint32_t start, std::string eventId, int value)
    : IntValueEvent(kCode, start, 0, std::move(eventId), value)
{
}
Caesura::~Caesura() = default;

} // namespace CL
