/*
 * Finds changelog files directly in a show folder by their names alone and reads the version from
 * the text after the last dash. VersionOf is the parser that FindLatest and NewestBut both use;
 * FindLatest takes only regular files, while NewestBut looks at every entry except the one left
 * out.
 */
#include "LocalChangelogFiles.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace mivo::qt {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".logdata";

bool IsRegularChangelog(const fs::directory_entry& entry)
{
    std::error_code ec;
    const std::string name = entry.path().filename().string();
    return entry.symlink_status(ec).type() == fs::file_type::regular && name.size() > kExtension.size()
        && name.ends_with(kExtension);
}

} // namespace

std::optional<cmn::MIVOVersion> LocalChangelogFiles::VersionOf(const std::string& fileName)
{
    // A name that is only ".logdata" is refused, as is any other extension.
    if (fileName.size() <= kExtension.size() || !fileName.ends_with(kExtension)) {
        return std::nullopt;
    }
    const std::string stem = fileName.substr(0, fileName.size() - kExtension.size());
    // The last dash is used, so "My-Show-1.4.logdata" gives "1.4" whatever dashes the prefix
    // holds.
    const auto dash = stem.rfind('-');
    if (dash == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view version = std::string_view(stem).substr(dash + 1);
    // A name without a minor part ("Show-2.logdata") is version 2.0 to the
    // start that opens the newest version, and so to whatever is numbered after it.
    if (version.find('.') == std::string_view::npos) {
        return cmn::MIVOVersion::Parse(std::string(version) + ".0");
    }
    return cmn::MIVOVersion::Parse(version);
}

std::string LocalChangelogFiles::FindLatest(const std::string& showFolder)
{
    std::string best;
    std::optional<cmn::MIVOVersion> bestVersion;
    // This iterator throws if the folder cannot be opened, unlike NewestBut's.
    for (const fs::directory_entry& entry : fs::directory_iterator(showFolder)) {
        const std::string name = entry.path().filename().string();
        const auto version = IsRegularChangelog(entry) ? VersionOf(name) : std::nullopt;
        // With `<=`, among files of equal version the one listed last wins.
        if (version && (!bestVersion || *bestVersion <= *version)) {
            bestVersion = version;
            best = name;
        }
    }
    return best;
}

std::optional<cmn::MIVOVersion> LocalChangelogFiles::NewestBut(
    const std::string& showFolder, const std::string& leftOut)
{
    std::optional<cmn::MIVOVersion> newest;
    std::error_code ec;
    // The error_code overload gives an empty loop for a folder that cannot be read, so the answer
    // is then nothing.
    for (const fs::directory_entry& entry : fs::directory_iterator(showFolder, ec)) {
        const std::string name = entry.path().filename().string();
        const auto version = name == leftOut ? std::nullopt : VersionOf(name);
        // Entries here are not filtered for being regular files; any entry whose name parses
        // counts.
        if (version && (!newest || *newest < *version)) {
            newest = version;
        }
    }
    return newest;
}

} // namespace mivo::qt
