#pragma once

#include <cstddef>
#include <cstdint>

namespace mivo_midi::detail {

// A channel or system message of up to three bytes as the sinks' rings carry
// it: trivially copyable, so a ring slot is written and read without allocating.
struct ShortMessage {
    std::uint8_t bytes[3] = {};
    std::uint8_t size = 0;

    // False (and `out` untouched) for an empty message or one longer than three
    // bytes: the rings carry no more, and cutting one short would send a
    // different message.
    static bool From(const std::uint8_t* data, std::size_t length, ShortMessage& out)
    {
        if (length == 0 || length > sizeof out.bytes) {
            return false;
        }
        ShortMessage m;
        for (std::size_t i = 0; i < length; ++i) {
            m.bytes[i] = data[i];
        }
        m.size = static_cast<std::uint8_t>(length);
        out = m;
        return true;
    }
};

} // namespace mivo_midi::detail
