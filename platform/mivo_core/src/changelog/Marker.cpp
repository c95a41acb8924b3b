/*
 * Builds marker events: point events (end 0) under the marker code, with the marker text as their
 * value and, by default, tick 0 and an empty id.
 */
#include "mivo_core/CL/Marker.h"

namespace CL {

Marker::Marker()
    : Marker(0, {}, {})
{
}
Marker::Marker(std::uint32_t start, std::string eventId, std::string text)
    : cmn::MivoEvent(kCode, start, 0, std::move(eventId))
{
    SetValue(std::move(text));
}
Marker::~Marker() = default;

} // namespace CL
