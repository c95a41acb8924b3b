/*
 * An ambient sound-effect event of kCode. Its properties are set after the base is built, and its
 * text value is their name.
 */
#include "mivo_core/CL/AmbientSfx.h"

namespace CL {

AmbientSfx::AmbientSfx()
    : AmbientSfx(0, 0, {}, {})
{
}
AmbientSfx::AmbientSfx(std::uint32_t start, std::uint32_t end, std::string eventId, SfxProperties properties)
    : cmn::MivoEvent(kCode, start, end, std::move(eventId))
{
    SetSfxProperties(std::move(properties));
}
AmbientSfx::~AmbientSfx() = default;

std::string AmbientSfx::value() const
{
    return sfx_properties().name;
}

} // namespace CL
