#pragma once

#include "OscParam.h"

namespace mivo::osc {

// A string argument: the text without its NUL and padding.
class OscString : public OscParam {
public:
    explicit OscString(std::string value);
    // Reads an OSC string (text, NUL, NULs to a multiple of 4) from at most
    // `remaining` bytes; throws std::runtime_error when it is not there whole.
    OscString(const char* data, std::size_t remaining);

    const std::string& GetValue() const { return value_; }

    std::string ToString() const override;

    // Reads one OSC string; `consumed` receives its padded length. Nothing beyond
    // data + remaining is ever touched.
    static std::string Read(const char* data, std::size_t remaining, std::size_t& consumed);
    // The padded length of a text of `length` bytes: 1 to 4 NULs after it.
    static std::size_t PaddedSize(std::size_t length) { return (length / 4 + 1) * 4; }

private:
    std::string value_;
};

} // namespace mivo::osc
