#pragma once

#include <map>
#include <string>

namespace std_midi::sb {

// The standard names of the MIDI status bytes: the channel messages by their
// status without the channel (0x80 to 0xE0) and the system messages (0xF0 to 0xFF).
extern const std::map<int, std::string> status_names;

} // namespace std_midi::sb
