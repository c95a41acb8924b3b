#pragma once

#include <cstddef>
#include <string>

namespace mivo::bench {

// The size of a large show: a full-length musical with a big orchestra.
struct LargeShowSize {
    int songs = 40;
    int tracks = 30; // the last one is the click
    double minutes = 4.0;
    double bpm = 120.0;
    int changelogEvents = 500; // all in the first song, the one loaded first
    std::size_t scoreBytes = 1u << 20; // plain content of the (dummy) score package
};

// Writes a show of that size into an empty folder: show.json, songs/<n>.mid,
// show.key with a score package of filler content, and a changelog.
class LargeShowWriter {
public:
    static constexpr const char* kShowName = "Large Show";

    // Returns the number of MIDI channel events of all songs. Throws
    // std::runtime_error (kit::IoError for files) on failure.
    static std::size_t Write(const std::string& folder, const LargeShowSize& size);
};

} // namespace mivo::bench
