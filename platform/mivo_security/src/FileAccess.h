#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace mivo_sec::detail {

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
using HeadCheck = std::function<void(std::string_view head, std::size_t fileSize)>;
std::string ReadWholeFile(const std::string& path, std::size_t maxBytes, const char* what,
    std::size_t headBytes = 0, const HeadCheck& checkHead = {});

// Replaces `path` by `size` bytes with mode `mode` (kit::WriteFileAtomically).
// Throws kit::IoError naming the file's role.
void WriteFileAtomically(
    const std::string& path, const void* data, std::size_t size, mode_t mode, const char* what);

} // namespace mivo_sec::detail
