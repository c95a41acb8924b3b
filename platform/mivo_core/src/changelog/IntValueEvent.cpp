/*
 * Base for events whose value is an integer. It stores the value through SetIntValue and shows it
 * as decimal text, so -3 reads "-3".
 */
#include "mivo_core/CL/IntValueEvent.h"

namespace CL {

IntValueEvent::IntValueEvent(
    unsigned char code, std::uint32_t start, std::uint32_t end, std::string eventId, int value)
    : cmn::MivoEvent(code, start, end, std::move(eventId))
{
    SetIntValue(value);
}

IntValueEvent::~IntValueEvent() = default;

std::string IntValueEvent::value() const
{
    return std::to_string(int_value());
}

} // namespace CL
