#pragma once

#include <string>

namespace mivo_midi::detail {

// One line on standard error, prefixed with the library's name.
void ReportError(const std::string& line);
// The same, but only the first time for each key in the life of the process
// (a missing audio device or MIDI system is said once, not at every attempt).
void ReportOnce(const std::string& key, const std::string& line);

} // namespace mivo_midi::detail
