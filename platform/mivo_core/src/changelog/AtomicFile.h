#pragma once

#include <string>
#include <string_view>

namespace CL::detail {

// Writes the content to a new temporary file beside `path`, flushes it to disk and
// renames it over `path`. Either the whole new content is in place afterwards or
// `path` is as it was; the temporary file never stays behind. Throws kit::IoError
// with a sentence.
void WriteFileAtomically(const std::string& path, std::string_view content);

// The whole file, at most maxBytes long. Throws kit::IoError when it cannot be
// opened or read or is longer.
std::string ReadWholeFile(const std::string& path, std::size_t maxBytes);

} // namespace CL::detail
