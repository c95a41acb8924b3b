#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace CL::detail {

// Takes a file's content piece by piece.
using ContentSink = std::function<void(std::string_view)>;

// Writes what `produce` hands its sink to a new temporary file beside `path`,
// flushes it to disk and renames it over `path`. An exception out of `produce`
// leaves `path` as it was. Either the whole new content is in place afterwards or
// `path` is as it was; the temporary file never stays behind. Throws kit::IoError
// with a sentence. Stale temporary files of `path` go first.
void WriteFileAtomically(const std::string& path, const std::function<void(const ContentSink&)>& produce);

// Removes the temporary files that saves of `path` killed midway (power cut,
// kill -9) left beside it: only names of our own pattern for this very file, and
// only those no save is writing (a save holds a lock on its temporary file for as
// long as it writes). Failures are ignored: the next save tries again.
void RemoveStaleTemporaryFiles(const std::string& path);

} // namespace CL::detail
