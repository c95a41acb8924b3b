/*
 * Click, an int-valued event; by default its ticks and value are zero and its id is empty.
 */
#include "mivo_core/CL/Click.h"

namespace CL {

Click::Click()
    : Click(0, 0, {}, 0)
{
}
Click::Click(std::uint32_t start, std::uint32_t end, std::string eventId, int value)
    : IntValueEvent(kCode, start, end, std::move(eventId), value)
{
}
Click::~Click() = default;

} // namespace CL
