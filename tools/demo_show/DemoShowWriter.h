#pragma once

#include <cstdint>
#include <string>

namespace mivo::demo {

// Writes the demo show into a folder: show.json, songs/<number>.mid, the
// enciphered score package with its key file show.key, AlbumArtwork.jpg and a
// starting changelog.
// Everything but the key (and so the enciphered package) comes out the same on
// every run. Other files in the folder are left alone. Needs a QGuiApplication.
class DemoShowWriter {
public:
    static constexpr std::uint16_t kTicksPerQuarter = 480;
    static constexpr int kBarsPerPage = 4;
    static constexpr const char* kShowName = "Lantern Street";
    static constexpr const char* kScoreFile = "LanternStreet.score";

    // Throws std::runtime_error (kit::IoError for files) on failure.
    static void Write(const std::string& folder);

private:
    // The show's first changelog: a few edits of each common kind in the first song.
    static void WriteStartingChangeLog(const std::string& folder);
};

} // namespace mivo::demo
