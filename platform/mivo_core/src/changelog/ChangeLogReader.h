#pragma once

#include <mivo_core/CL/ChangeLog.h>

#include <string>

namespace CL {

// Turns the text of a "*.logdata" file into a ChangeLog (docs/changelog-format.md).
// Every failure throws CL::ChangeLogVersionError with a sentence that names the
// file and says why. The text is outside input: nothing in it is trusted.
class ChangeLogReader {
public:
    // Largest changelog file read, in bytes, and most events and songs in one.
    // The writer keeps to them, so that what it saves can always be read again.
    static constexpr std::size_t kMaxFileBytes = std::size_t { 1 } << 30;
    static constexpr std::size_t kMaxEvents = 2'000'000;
    static constexpr std::size_t kMaxSongs = 10'000;

    static ChangeLog ReadFile(const std::string& path);
    static ChangeLog ReadText(const std::string& text, const std::string& fileName);
    // The failure every reading of a changelog file throws: "The changelog file
    // "<fileName>" cannot be read: <where>: <why>", with a hint to update the
    // program when the file's data format is newer than ours.
    [[noreturn]] static void ThrowUnreadable(
        const std::string& fileName, const std::string& where, const std::string& why, bool newerFormat);

    // For the reading code, which sets what the changelog keeps to itself.
    static void SetDataFormatVersion(ChangeLog& changelog, int version)
    {
        changelog.dataFormatVersion_ = version;
    }
};

} // namespace CL
