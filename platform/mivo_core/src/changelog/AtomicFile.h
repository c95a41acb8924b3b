#pragma once

#include <string>
#include <string_view>

namespace CL::detail {

// Writes the content to a new temporary file beside `path`, flushes it to disk and
// renames it over `path`. Either the whole new content is in place afterwards or
// `path` is as it was; the temporary file never stays behind. Throws kit::IoError
// with a sentence. Stale temporary files of `path` go first.
void WriteFileAtomically(const std::string& path, std::string_view content);

// Removes the temporary files that saves of `path` killed midway (power cut,
// kill -9) left beside it: only names of our own pattern for this very file, and
// only those no save is writing (a save holds a lock on its temporary file for as
// long as it writes). Failures are ignored: the next save tries again.
void RemoveStaleTemporaryFiles(const std::string& path);

// The whole file, at most maxBytes long. Stale temporary files of `path` go first. Throws kit::IoError when
// it cannot be opened or read or is longer.
std::string ReadWholeFile(const std::string& path, std::size_t maxBytes);

} // namespace CL::detail
