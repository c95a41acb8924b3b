#pragma once

#include <functional>
#include <string>

namespace mivo_midi::detail {

// An object's error callback as its parts see it: "what: detail" in plain text.
using ErrorReport = std::function<void(const char* what, const char* detail)>;

// To `report`, or to standard error where there is none.
void Report(const ErrorReport& report, const char* what, const char* detail = nullptr);
// The same for an error callback that takes the whole sentence.
void Report(const std::function<void(const std::string&)>& report, const std::string& text);
// One line on standard error, prefixed with the library's name: where an error
// has no error callback to go to.
void ReportError(const std::string& line);
// True the first time it is asked for each key in the life of the process (a
// missing audio device or MIDI system is said once, not at every attempt).
bool FirstTime(const std::string& key);

} // namespace mivo_midi::detail
