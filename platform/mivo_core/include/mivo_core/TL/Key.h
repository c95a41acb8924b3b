#pragma once

#include <cstdint>

namespace TL {

// A key signature from its tick on, as the MIDI key-signature event gives it.
struct Key {
    std::uint32_t tick = 0;
    int sharpsFlats = 0; // -7 (7 flats) .. 7 (7 sharps)
    int minor = 0; // 0 major, 1 minor

    friend bool operator==(const Key&, const Key&) = default;
};

} // namespace TL
