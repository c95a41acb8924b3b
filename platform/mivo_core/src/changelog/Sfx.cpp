/*
 * Builds sound-effect events: point events whose settings block holds the sfx properties. Their
 * shown value is the properties' name, not the event text.
 */
#include "mivo_core/CL/Sfx.h"

namespace CL {

Sfx::Sfx()
    : Sfx(0, {}, {})
{
}
Sfx::Sfx(std::uint32_t start, std::string eventId, SfxProperties properties)
    : cmn::MivoEvent(kCode, start, 0, std::move(eventId))
{
    SetSfxProperties(std::move(properties));
}
Sfx::~Sfx() = default;

std::string Sfx::value() const
{
    return sfx_properties().name;
}

} // namespace CL
