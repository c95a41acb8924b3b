#pragma once

#include <cstddef>
#include <cstdint>

namespace mivo::osc {

// Every OSC number is 4 bytes, most significant first; int64 and float64 are 8.
inline constexpr std::size_t kOscWordSize = 4;
inline constexpr std::size_t kOscLongWordSize = 8;

inline std::uint32_t ReadOscWord(const char* data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    return (std::uint32_t { bytes[0] } << 24) | (std::uint32_t { bytes[1] } << 16)
        | (std::uint32_t { bytes[2] } << 8) | std::uint32_t { bytes[3] };
}

inline std::uint64_t ReadOscLongWord(const char* data)
{
    return (std::uint64_t { ReadOscWord(data) } << 32) | ReadOscWord(data + kOscWordSize);
}

} // namespace mivo::osc
