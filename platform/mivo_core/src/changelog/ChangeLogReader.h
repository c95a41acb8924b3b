#pragma once

#include <mivo_core/CL/ChangeLog.h>

#include <functional>
#include <optional>
#include <string>

namespace CL {

// Turns the text of a "*.logdata" file into a ChangeLog (docs/changelog-format.md).
// Every failure throws CL::ChangeLogVersionError with a sentence that names the
// file and says why. The text is outside input: nothing in it is trusted.
//
// This is the one reader of the format: a load, a list's header read and its
// damage check all go through it, so that they keep to the same bounds and a
// file is called damaged exactly when a load refuses it.
class ChangeLogReader {
public:
    // What a reading is for.
    enum class Purpose {
        // The whole changelog is built.
        Load,
        // Read as a load reads it, with the same bounds and sentences, but each
        // song's events are let go once the song has been read, and values
        // brought into range are not said: it refuses exactly what a load
        // refuses, at the cost of one song at a time.
        Check,
        // A check that ends as soon as the data format, version and
        // modification time have been met and found sound (in a file this
        // program wrote, its opening bytes). What it refuses a load refuses with
        // the same sentence; what it takes, a load may still refuse later on.
        Header,
    };

    // Largest changelog file read, in bytes, and most events and songs in one.
    // The writer keeps to them, so that what it saves can always be read again.
    static constexpr std::size_t kMaxFileBytes = std::size_t { 1 } << 30;
    static constexpr std::size_t kMaxEvents = 2'000'000;
    static constexpr std::size_t kMaxSongs = 10'000;

    static ChangeLog ReadFile(const std::string& path);
    static ChangeLog ReadText(const std::string& text, const std::string& fileName);
    // A check or header read (Purpose::Check or Purpose::Header): the changelog
    // holds what was read of the file, without events. Throws as ReadFile does.
    // Returns nothing once `stopRequested` (may be null) answers true; it is
    // asked for every 64 KiB of the file.
    static std::optional<ChangeLog> ReadFile(
        const std::string& path, Purpose purpose, const std::function<bool()>* stopRequested);
    static ChangeLog ReadText(const std::string& text, const std::string& fileName, Purpose purpose);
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
