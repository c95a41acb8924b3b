#pragma once

#include <mivo_core/mivo_midi/StandardMidiFile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mivo_midi {

// Writes a format 1 Standard MIDI File: the tempo, meter and key events go into
// the first track, every track gets its name event and an end of track. Events
// must be in tick order per track. Used by the demo show generator and tests.
class MidiFileWriter {
public:
    static std::vector<std::uint8_t> ToBytes(const StandardMidiFile& file);
    // Throws kit::IoError when the file cannot be written.
    static void WriteFile(const StandardMidiFile& file, const std::string& path);
};

} // namespace mivo_midi
