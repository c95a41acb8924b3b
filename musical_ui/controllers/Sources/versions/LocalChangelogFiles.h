#pragma once

#include <mivo_core/cmn/MIVOVersion.h>

#include <optional>
#include <string>

namespace mivo::qt {

// The changelog files ("<any>-<major>.<minor>.logdata") directly in a show
// folder, found by file name. Versions compare as numbers: "12.3" is neither
// "2.3" nor older than "2.10".
class LocalChangelogFiles {
public:
    // The version in a changelog file name (no folder part), or nothing when the
    // name is not of that form; "<any>-<major>.logdata" is <major>.0.
    static std::optional<cmn::MIVOVersion> VersionOf(const std::string& fileName);
    // The file name of the highest version; empty when there is none.
    static std::string FindLatest(const std::string& showFolder);
    // The highest version named in the folder, but for the entry named
    // `leftOut`; nothing when there is none.
    static std::optional<cmn::MIVOVersion> NewestBut(
        const std::string& showFolder, const std::string& leftOut);
};

} // namespace mivo::qt
