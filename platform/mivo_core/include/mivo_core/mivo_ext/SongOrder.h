#pragma once

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_ext/ShowEnds.h>

#include <optional>
#include <string>

namespace mivo_ext {

// The song that follows / precedes songNumber in the show, as the changelog
// orders it: the show's songs in song-number order (kit::NumericStringCompare),
// passing over songs whose attacca state is 2 (skipped). A song number that is not
// in the show is placed where it would sort. Throws EndOfShow / StartOfShow when
// there is no such song.
std::string get_song_after(const CL::ChangeLog& changelog, const std::string& songNumber);
// The same as get_song_after, with no song (rather than EndOfShow) at the end.
std::optional<std::string> find_song_after(const CL::ChangeLog& changelog, const std::string& songNumber);
std::string get_song_before(const CL::ChangeLog& changelog, const std::string& songNumber);

} // namespace mivo_ext
