#pragma once

#include <cstdint>
#include <vector>

namespace mivo_midi::detail {

// A MIDI file's variable-length quantity: seven bits a byte, the most
// significant first, every byte but the last with its top bit set.
inline void PutVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count-- > 0) {
        out.push_back(static_cast<std::uint8_t>(groups[count] | (count > 0 ? 0x80 : 0)));
    }
}

} // namespace mivo_midi::detail
