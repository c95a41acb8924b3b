/*
 * Holds one OSC string argument, made either from text or by reading its wire form (text, a NUL,
 * then NULs up to a multiple of 4) out of a buffer. The reading constructor passes the padded
 * length to SetConsumed, so a caller can step to the next argument.
 */
#include "OscString.h"

#include <cstring>
#include <stdexcept>

namespace mivo::osc {

OscString::OscString(std::string value)
    : OscParam(OscParamType::String)
    , value_(std::move(value))
{
}

OscString::OscString(const char* data, std::size_t remaining)
    : OscParam(OscParamType::String)
{
    std::size_t consumed = 0;
    // Read sets consumed only when it succeeds; if it throws, nothing is stored.
    value_ = Read(data, remaining, consumed);
    SetConsumed(consumed);
}

std::string OscString::ToString() const
{
    return value_;
}

std::string OscString::Read(const char* data, std::size_t remaining, std::size_t& consumed)
{
    // memchr looks at no more than remaining bytes, so the search stays inside the buffer; a null
    // data pointer counts as having no terminator.
    const void* nul = data == nullptr ? nullptr : std::memchr(data, '\0', remaining);
    if (nul == nullptr) {
        throw std::runtime_error("OSC string is larger than buffer during read of null terminator.");
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
    std::string text(data, length);
    // Worked example: "abc" has length 3 and pads to 4, so the loop checks nothing beyond the NUL
    // at index 3; "abcd" pads to 8, so indexes 5 to 7 must exist and be NUL.
    const std::size_t padded = PaddedSize(length);
    for (std::size_t i = length + 1; i < padded; ++i) {
        // This check comes before data[i] is read, so a pad cut short by the buffer end throws
        // instead of reading past it.
        if (i >= remaining) {
            throw std::runtime_error("The OSC string " + text + " is larger than buffer while zero padding.");
        }
        if (data[i] != '\0') {
            throw std::runtime_error("The OSC string " + text
                + " does not contain proper pad to extend the string to a multiple of 4.");
        }
    }
    consumed = padded;
    return text;
}

} // namespace mivo::osc
