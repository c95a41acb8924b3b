/*
 * Names MIDI status bytes. Channel statuses are keyed with channel 0, so 0x93 matches only once
 * cleared to 0x90. 0xF4, 0xF5, 0xF9 and 0xFD have no entry.
 */
#include <mivo_midi/std_midi/StatusNames.h>

namespace std_midi::sb {

const std::map<int, std::string> status_names = {
    { 0x80, "Note Off" },
    { 0x90, "Note On" },
    { 0xA0, "Polyphonic Key Pressure" },
    { 0xB0, "Control Change" },
    { 0xC0, "Program Change" },
    { 0xD0, "Channel Pressure" },
    { 0xE0, "Pitch Bend" },
    { 0xF0, "System Exclusive" },
    { 0xF1, "MIDI Time Code Quarter Frame" },
    { 0xF2, "Song Position Pointer" },
    { 0xF3, "Song Select" },
    { 0xF6, "Tune Request" },
    { 0xF7, "End of System Exclusive" },
    { 0xF8, "Timing Clock" },
    { 0xFA, "Start" },
    { 0xFB, "Continue" },
    { 0xFC, "Stop" },
    { 0xFE, "Active Sensing" },
    { 0xFF, "System Reset" },
};

} // namespace std_midi::sb
