#pragma once

#include <QString>

#include <map>

namespace mivo::qt {

// The mixer's instrument choices: display name to MIDI program number. Ordered
// by name (QString's comparison: UTF-16 code units, case-sensitive), which is
// the order the pickers list them in. Each call builds a fresh map.

// The 128 programs of General MIDI Level 1, counted from 0.
std::map<QString, int> GeneralMidiInstruments();
// The drum kits a General MIDI drum channel offers by program number.
std::map<QString, int> GeneralMidiDrumKits();

} // namespace mivo::qt
