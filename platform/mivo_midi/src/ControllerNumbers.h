#pragma once

#include <cstdint>

namespace mivo_midi {

// The controllers the output sends of its own.
constexpr std::uint8_t kVolume = 7;
constexpr std::uint8_t kPan = 10;
constexpr std::uint8_t kSustain = 64;
constexpr std::uint8_t kResetControllers = 121;
constexpr std::uint8_t kAllNotesOff = 123;

} // namespace mivo_midi
