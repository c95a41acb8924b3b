/*
 * Builds OSC events: point events whose settings block holds the OSC properties. Their shown value
 * is the properties' Message, not the event text.
 */
#include "mivo_core/CL/Osc.h"

namespace CL {

Osc::Osc()
    : Osc(0, {}, {})
{
}
Osc::Osc(std::uint32_t start, std::string eventId, OscProperties properties)
    : cmn::MivoEvent(kCode, start, 0, std::move(eventId))
{
    SetOscProperties(std::move(properties));
}
Osc::~Osc() = default;

std::string Osc::value() const
{
    return osc_properties().Message;
}

} // namespace CL
