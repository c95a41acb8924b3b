#pragma once

#include <string>

namespace mivo_sec::detail {

// Gives the memory of `bytes` back on a thread of its own, leaving `bytes`
// empty. Handing back a gigabyte takes the kernel a second on a busy machine;
// a reading told to stop (the window closing) should not wait for it. Small
// strings, and any where that thread cannot be had, are freed here and now.
// Never throws.
void ReleaseInBackground(std::string&& bytes) noexcept;

} // namespace mivo_sec::detail
