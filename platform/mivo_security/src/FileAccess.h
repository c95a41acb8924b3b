#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace mivo_sec::detail {

// How much of a package is read, checked or deciphered between two looks at
// the stop request: at disk or memory speed a few milliseconds, so a reading
// told to stop ends at once whatever the package's size.
inline constexpr std::size_t kStopCheckBytes = std::size_t { 4 } << 20;

// Thrown when a reading was told to stop; no fault of the file.
class ReadingStopped : public std::runtime_error {
public:
    ReadingStopped()
        : std::runtime_error("Reading the score package was stopped.")
    {
    }
};

// Throws ReadingStopped when `stop` is set and true.
inline void ThrowIfStopped(const std::atomic<bool>* stop)
{
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
        throw ReadingStopped();
    }
}

// `path` in double quotes for a one-line message; control characters (a file
// name may hold a line break) become '?'.
std::string Quoted(const std::string& path);

// The whole content of the plain file at `path`. Throws kit::IoError, with
// `what` ("score package", "key file") naming the file's role, when the file is
// missing, not a plain file, longer than `maxBytes` (checked before reading) or
// cannot be read.
//
// With `checkHead`, the first `headBytes` bytes (fewer in a shorter file) are
// handed to it, with the file's size, before the rest is read: a file that is
// not of its kind is refused without reading it whole.
//
// The file is read kStopCheckBytes at a time; when `stop` becomes true,
// ReadingStopped is thrown.
using HeadCheck = std::function<void(std::string_view head, std::size_t fileSize)>;
std::string ReadWholeFile(const std::string& path, std::size_t maxBytes, const char* what,
    std::size_t headBytes = 0, const HeadCheck& checkHead = {}, const std::atomic<bool>* stop = nullptr);

// Replaces `path` by `size` bytes, made with mode `mode` (kit::WriteFileAtomically
// says how the umask and a replaced file's mode count).
// Throws kit::IoError naming the file's role.
void WriteFileAtomically(
    const std::string& path, const void* data, std::size_t size, mode_t mode, const char* what);

} // namespace mivo_sec::detail
