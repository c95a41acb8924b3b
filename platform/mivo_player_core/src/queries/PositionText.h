#pragma once

#include <cstdint>
#include <string>

namespace mivo_midi {
class SongData;
}

namespace mivo_ext::queries::detail {

// "bar 12 beat 3", or "bar 12 beat 3 + 40 ticks" past the beat, on the song's own
// beats (the way the score counts); "tick 1234" without a song or beats.
std::string PositionText(const mivo_midi::SongData* song, std::uint32_t tick);

// "Song 2, bar 5 beat 1 to bar 9 beat 1": where a region of an edit lies, as the
// load notices name it.
std::string RegionText(
    const std::string& songNumber, const mivo_midi::SongData* song, std::uint32_t start, std::uint32_t end);

} // namespace mivo_ext::queries::detail
