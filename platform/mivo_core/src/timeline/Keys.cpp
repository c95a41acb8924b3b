/*
 * Names a key from a signature's count of sharps (positive) or flats (negative) and a major/minor
 * flag of 0 or 1; anything out of range gives "?".
 */
#include <mivo_core/Keys/Keys.h>

#include <array>

namespace Keys {

std::string keyNameFromSig(int sharpsFlats, int minor)
{
    static constexpr std::array<const char*, 15> major
        = { "Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#" };
    static constexpr std::array<const char*, 15> minorKeys = { "Abm", "Ebm", "Bbm", "Fm", "Cm", "Gm", "Dm",
        "Am", "Em", "Bm", "F#m", "C#m", "G#m", "D#m", "A#m" };
    if (sharpsFlats < -7 || sharpsFlats > 7 || (minor != 0 && minor != 1)) {
        return "?";
    }
    // For example, -7 maps to index 0 (Cb or Abm), 0 to C or Am, and 7 to C# or A#m.
    const auto index = static_cast<std::size_t>(sharpsFlats + 7);
    return minor ? minorKeys[index] : major[index];
}

} // namespace Keys
