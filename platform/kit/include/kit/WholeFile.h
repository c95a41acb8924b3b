#pragma once

#include <cstddef>
#include <string>

namespace kit {

// The whole content of the file at `path`: the one way the readers of files
// that come from outside take a file in. `what` names the file in every
// sentence ("The show file \"/x/show.json\"").
//
// Throws kit::ReadError, with the system's reason ("... could not be read:
// Input/output error."), when the file cannot be opened or a read of it fails:
// what was read up to there is never handed on as if it were the file. Throws
// kit::IoError when it is no regular file, or when it is longer than
// `maxBytes`, which is known before a byte is read: a file far too large costs
// neither the time nor the memory to read it.
std::string ReadWholeFile(const std::string& path, std::size_t maxBytes, const std::string& what);

} // namespace kit
