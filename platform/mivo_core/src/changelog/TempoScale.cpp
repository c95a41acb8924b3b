/*
 * Builds tempo-scale events: ranged events whose scale factor is kept as the float value, 1.0 by
 * default.
 */
#include "mivo_core/CL/TempoScale.h"

#include <cstdio>

namespace CL {

TempoScale::TempoScale()
    : TempoScale(0, 0, {}, 1.0)
{
}
TempoScale::TempoScale(std::uint32_t start, std::uint32_t end, std::string eventId, double factor)
    : cmn::MivoEvent(kCode, start, end, std::move(eventId))
{
    SetFloatValue(factor);
}
TempoScale::~TempoScale() = default;

std::string TempoScale::value() const
{
    char text[32];
    // %g gives the short form, so 1.0 shows as "1" and 1.25 as "1.25". 32 bytes hold any %g output
    // of a double.
    std::snprintf(text, sizeof text, "%g", float_value());
    return text;
}

} // namespace CL
