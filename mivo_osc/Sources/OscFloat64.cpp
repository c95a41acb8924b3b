/*
 * Holds an OSC float64 argument, either given directly or read from eight big-endian bytes. It is
 * written as text the same way OscFloat32 writes its value, and narrowed to float on request.
 */
#include "OscFloat64.h"

#include "OscBytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace mivo::osc {

OscFloat64::OscFloat64(double value)
    : OscParam(OscParamType::Float64)
    , value_(value)
{
}

OscFloat64::OscFloat64(const char* data, std::size_t remaining)
    : OscParam(OscParamType::Float64)
{
    if (data == nullptr || remaining < kOscLongWordSize) {
        throw std::runtime_error("Cannot read OSC Param of type float64 in less than eight bytes.");
    }
    // ReadOscLongWord joins the two words with the high one first, and the 64-bit pattern becomes
    // the double unchanged.
    value_ = std::bit_cast<double>(ReadOscLongWord(data));
    SetConsumed(kOscLongWordSize);
}

std::string OscFloat64::ToString() const
{
    if (std::isnan(value_)) {
        return std::signbit(value_) ? "-nan" : "nan";
    }
    if (std::isinf(value_)) {
        return value_ < 0 ? "-inf" : "inf";
    }
    // The largest double has 309 digits before the point.
    std::array<char, 400> text {};
    // A sign, the point and six decimals on top of the 309 digits make at most 317 chars, so
    // to_chars fits in 400.
    const auto result
        = std::to_chars(text.data(), text.data() + text.size(), value_, std::chars_format::fixed, 6);
    return std::string(text.data(), result.ptr);
}

float OscFloat64::ToFloat32() const
{
    // NaN and the infinities skip the clamp, which would turn an infinity into the largest float.
    if (std::isnan(value_) || std::isinf(value_)) {
        return static_cast<float>(value_);
    }
    // A finite double outside the float range has no float to become.
    constexpr double kLargest = std::numeric_limits<float>::max();
    // A finite value beyond the float range, such as 1e300, becomes the float maximum; smaller
    // values round to the nearest float.
    return static_cast<float>(std::clamp(value_, -kLargest, kLargest));
}

} // namespace mivo::osc
