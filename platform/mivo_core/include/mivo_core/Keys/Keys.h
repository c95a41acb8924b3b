#pragma once

#include <string>

namespace Keys {

// The name of a key from the two values of a MIDI key signature: first the
// number of sharps (positive) or flats (negative), -7..7, then 0 for major or 1
// for minor. "C", "Eb", "F#", "Am", "C#m". Values outside those ranges give "?".
std::string keyNameFromSig(int sharpsFlats, int minor);

} // namespace Keys
