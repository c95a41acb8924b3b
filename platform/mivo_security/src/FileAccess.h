#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace mivo_sec::detail {

// `path` in double quotes for a one-line message; control characters (a file
// name may hold a line break) become '?'.
std::string Quoted(const std::string& path);

// The whole content of the plain file at `path`. Throws kit::IoError, with
// `what` ("score package", "key file") naming the file's role, when the file is
// missing, not a plain file, longer than `maxBytes` (checked before reading) or
// cannot be read.
std::string ReadWholeFile(const std::string& path, std::size_t maxBytes, const char* what);

// Writes `size` bytes to a temporary file beside `path`, flushes it to disk with
// mode `mode`, and renames it to `path`. On failure the temporary file is
// removed and kit::IoError is thrown.
void WriteFileAtomically(
    const std::string& path, const void* data, std::size_t size, mode_t mode, const char* what);

} // namespace mivo_sec::detail
