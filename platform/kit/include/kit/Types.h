#pragma once

#include <cstdint>

// Spelled the same everywhere: these names appear in Qt signal signatures that are
// connected by string.
typedef std::uint8_t UInt8;
typedef std::uint32_t UInt32;
