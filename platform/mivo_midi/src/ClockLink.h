#pragma once

#include <mutex>

namespace mivo_midi::detail {

// Guards the pointers between a clock and the output built over it, so that
// whichever of the two is destroyed first unhooks the other safely.
std::mutex& ClockLinkMutex();

} // namespace mivo_midi::detail
