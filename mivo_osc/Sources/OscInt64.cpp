/*
 * Implements the 64-bit integer argument. One constructor wraps a value; the other reads eight
 * bytes from a datagram and records them as consumed, so OscMessage can advance its offset. The
 * conversions clamp to int32 or round to float.
 */
#include "OscInt64.h"

#include "OscBytes.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace mivo::osc {

OscInt64::OscInt64(std::int64_t value)
    : OscParam(OscParamType::Int64)
    , value_(value)
{
}

OscInt64::OscInt64(const char* data, std::size_t remaining)
    : OscParam(OscParamType::Int64)
{
    if (data == nullptr || remaining < kOscLongWordSize) {
        throw std::runtime_error("Cannot read OSC Param of type int64 in less than eight bytes.");
    }
    value_ = static_cast<std::int64_t>(ReadOscLongWord(data));
    SetConsumed(kOscLongWordSize);
}

std::string OscInt64::ToString() const
{
    return std::to_string(value_);
}

std::int32_t OscInt64::ToInt32() const
{
    // For example, 5000000000 becomes 2147483647 and -5000000000 becomes -2147483648, instead of
    // wrapping around.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value_, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

float OscInt64::ToFloat32() const
{
    return static_cast<float>(value_);
}

} // namespace mivo::osc
