#pragma once

#include <mivo_core/mivo_midi/StandardMidiFile.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mivo_midi {

// Reads Standard MIDI Files of format 0 and 1 with a metrical time division:
// running status, variable-length quantities, the meta events tempo, time and key
// signature, track name and end of track (others are skipped, as is SysEx).
// Anything malformed throws kit::IoError with a sentence that names the file and
// what is wrong; the reader never reads past its input.
class MidiFileReader {
public:
    // Files larger than this are refused before they are read.
    static constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;
    static constexpr std::uint16_t kMaxTracks = 1024;

    static StandardMidiFile ReadFile(const std::string& path);
    // `name` is the file name used in messages.
    static StandardMidiFile ReadBytes(const std::vector<std::uint8_t>& bytes, const std::string& name);
};

} // namespace mivo_midi
