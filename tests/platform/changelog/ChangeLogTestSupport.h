#pragma once

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/SongGeometry.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <filesystem>
#include <string>
#include <vector>

namespace changelog_test {

// 480 ticks per quarter in 4/4: a bar every 1920 ticks; 50 bars end at 96000.
CL::SongGeometry FourFourSong(std::uint32_t bars = 50);

// "B CUT2 1920-3840 0": code, id, start(-end for a region), value text.
std::string Describe(const cmn::MivoEvent& event);
std::vector<std::string> DescribeSong(const CL::ChangeLog& changelog, const std::string& songNumber);

// A fresh folder under the system's temporary folder, removed on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

} // namespace changelog_test
