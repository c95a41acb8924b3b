/*
 * Holds an OSC int32 argument, either given directly or read from four big-endian bytes, and hands
 * it out as text, int32 or float.
 */
#include "OscInt32.h"

#include "OscBytes.h"

#include <stdexcept>

namespace mivo::osc {

OscInt32::OscInt32(std::int32_t value)
    : OscParam(OscParamType::Int32)
    , value_(value)
{
}

OscInt32::OscInt32(const char* data, std::size_t remaining)
    : OscParam(OscParamType::Int32)
{
    if (data == nullptr || remaining < kOscWordSize) {
        throw std::runtime_error("Cannot read OSC Param of type int32 in less than four bytes.");
    }
    // The unsigned word is cast to int32, so 0xFFFFFFFF reads as -1.
    value_ = static_cast<std::int32_t>(ReadOscWord(data));
    SetConsumed(kOscWordSize);
}

std::string OscInt32::ToString() const
{
    return std::to_string(value_);
}

std::int32_t OscInt32::ToInt32() const
{
    return value_;
}

float OscInt32::ToFloat32() const
{
    // Values whose magnitude is above 2^24 may round to a nearby float.
    return static_cast<float>(value_);
}

} // namespace mivo::osc
