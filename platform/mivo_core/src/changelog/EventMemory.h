#pragma once

#include <cstddef>

// Where events live. A changelog holds up to millions of events of one size,
// made and dropped together as a file is read or closed; they are kept in large
// blocks of their own (see EventMemory.cpp) rather than one heap allocation each.
namespace CL::detail {

// Room for an object of `size` bytes; throws std::bad_alloc when there is none.
void* AllocateEvent(std::size_t size);
// Gives back what AllocateEvent returned for the same size. Null is ignored.
void FreeEvent(void* memory, std::size_t size) noexcept;

// How many blocks hold events now, for tests: one is kept when all its events
// are gone, the others are returned to the system.
std::size_t EventBlocksHeld() noexcept;
// The events one block holds.
std::size_t EventsPerBlock() noexcept;

} // namespace CL::detail
