/*
 * Holds an OSC float32 argument, either given directly or read from four big-endian bytes, and
 * writes it as text with six decimals that does not depend on the locale.
 */
#include "OscFloat32.h"

#include "OscBytes.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace mivo::osc {

OscFloat32::OscFloat32(float value)
    : OscParam(OscParamType::Float32)
    , value_(value)
{
}

OscFloat32::OscFloat32(const char* data, std::size_t remaining)
    : OscParam(OscParamType::Float32)
{
    if (data == nullptr || remaining < kOscWordSize) {
        throw std::runtime_error("Cannot read OSC Param of type float32 in less than four bytes.");
    }
    // The word is reinterpreted bit for bit, so NaN payloads and signed zeros arrive unchanged;
    // four bytes are marked consumed for the caller's next argument.
    value_ = std::bit_cast<float>(ReadOscWord(data));
    SetConsumed(kOscWordSize);
}

std::string OscFloat32::ToString() const
{
    // std::to_chars ignores the locale; "%f" would write "1,500000" under a German one.
    if (std::isnan(value_)) {
        // NaN and infinity are spelled out before to_chars, and signbit tells a negative NaN
        // apart.
        return std::signbit(value_) ? "-nan" : "nan";
    }
    if (std::isinf(value_)) {
        return value_ < 0 ? "-inf" : "inf";
    }
    // 64 chars are enough: in fixed notation the largest float has 39 digits before the point,
    // plus a sign, the point and six decimals.
    std::array<char, 64> text {};
    const auto result
        = std::to_chars(text.data(), text.data() + text.size(), value_, std::chars_format::fixed, 6);
    return std::string(text.data(), result.ptr);
}

float OscFloat32::ToFloat32() const
{
    return value_;
}

} // namespace mivo::osc
