#pragma once

#include <cstdint>

namespace mivo::qt::tool_ticks {

// A beat's tick moved by a microshift, truncated toward zero and held inside the
// tick range (a shift can be negative or larger than what is left of it).
std::uint32_t ShiftedTick(std::uint32_t beatTick, double shift);

// The lowest microshift after a beat that keeps an event at or after the
// minimum start tick: their distance, or 0 when the beat already lies at or after
// it (never a wrapped-around unsigned difference).
std::uint32_t ShiftFloor(std::uint32_t minStartTick, std::uint32_t beatTick);

} // namespace mivo::qt::tool_ticks
