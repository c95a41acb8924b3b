/*
 * Builds an argument that is its type tag alone; the base class is given the type only after
 * Checked has refused every type that carries data.
 */
#include "OscTagOnly.h"

#include <stdexcept>

namespace mivo::osc {

namespace {

OscParamType Checked(OscParamType type)
{
    switch (type) {
    case OscParamType::True:
    case OscParamType::False:
    case OscParamType::Nil:
    case OscParamType::Impulse:
        return type;
    default:
        throw std::invalid_argument("An OSC argument of this type carries data.");
    }
}

} // namespace

OscTagOnly::OscTagOnly(OscParamType type)
    : OscParam(Checked(type))
{
}

} // namespace mivo::osc
