/*
 * Helpers shared by the changelog tests: a 4/4 song geometry, one-line text forms of a single
 * event and of one song's events, a temporary folder that deletes itself, and reading and writing
 * whole files in binary mode.
 */
#include "ChangeLogTestSupport.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace changelog_test {

CL::SongGeometry FourFourSong(std::uint32_t bars)
{
    CL::SongGeometry song;
    song.startTick = 0;
    // Each bar is 1920 ticks (four beats of 480), so 50 bars end at 96000, and bar 3 starts at
    // 3840 with beats at 3840, 4320, 4800 and 5280.
    song.endTick = bars * 1920;
    for (std::uint32_t bar = 0; bar < bars; ++bar) {
        song.barTicks.push_back(bar * 1920);
        for (std::uint32_t beat = 0; beat < 4; ++beat) {
            song.beatTicks.push_back(bar * 1920 + beat * 480);
        }
    }
    return song;
}

std::string Describe(const cmn::MivoEvent& event)
{
    std::ostringstream text;
    text << event.code() << ' ' << event.EventId() << ' ' << event.start();
    // Only paired (region) events get "-end", so a marker reads "E M1 960 Intro" and a cut reads
    // "B C1 1920-3840 0".
    if (event.IsPairedEvent()) {
        text << '-' << event.end();
    }
    text << ' ' << event.value();
    return text.str();
}

std::vector<std::string> DescribeSong(const CL::ChangeLog& changelog, const std::string& songNumber)
{
    std::vector<std::string> lines;
    // A song the changelog does not hold gives an empty list, not an error.
    if (const auto* log = changelog.FindSongLog(songNumber)) {
        for (const auto* event : log->GetEvents()) {
            lines.push_back(Describe(*event));
        }
    }
    return lines;
}

TempFolder::TempFolder()
{
    std::random_device random;
    // A random suffix makes clashes between test folders created at the same time unlikely.
    path_ = std::filesystem::temp_directory_path() / ("changelog_test_" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator yields entries in no set order; sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace changelog_test
