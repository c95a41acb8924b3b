/*
 * Base of every argument type: it holds the type and the consumed byte count, and its three
 * conversions throw, so only those a subclass overrides succeed.
 */
#include "OscParam.h"

#include <stdexcept>

namespace mivo::osc {

OscParam::OscParam(OscParamType type)
    : type_(type)
{
}

OscParam::~OscParam() = default;

std::string OscParam::ToString() const
{
    throw std::runtime_error("Parameter does not convert to string.");
}

std::int32_t OscParam::ToInt32() const
{
    throw std::runtime_error("Parameter does not convert to int32.");
}

float OscParam::ToFloat32() const
{
    throw std::runtime_error("Parameter does not convert to float32.");
}

} // namespace mivo::osc
