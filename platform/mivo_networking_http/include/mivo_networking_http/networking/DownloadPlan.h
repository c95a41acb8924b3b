#pragma once

#include <mivo_networking_http/networking/FileInfo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mivo::networking {

// One show file to fetch. For kind "LOG" the changelog's version is given as
// numbers too.
struct DownloadPlanEntry {
    FileInfo file;
    std::string kind;
    int logMajor = 0;
    int logMinor = 0;
};

using DownloadPlan = std::vector<DownloadPlanEntry>;

// The plan for a file list: one entry per file whose name is acceptable for its
// kind (ShowFileName); other entries are left out with a line on standard
// error, and their names (made printable) added to `refused` where given.
DownloadPlan GetDownloadPlan(const FileInfoList& files, std::vector<std::string>* refused = nullptr);

// A service's changelog left out of a plan: the show folder holds its version
// with other content, in `localFile` (bare name).
struct VersionKept {
    DownloadPlanEntry entry;
    std::string localFile;
};

// The entries whose file is missing in the show folder or differs from the list
// (size, or SHA-256 where the list gives one). A changelog whose version the
// show folder holds with other content is left out (with a line on standard
// error, and added to `kept` where given): a version of this computer's is
// never replaced or joined by another of the same number (LocalVersionClash).
DownloadPlan ValidateDownloadPlan(
    const DownloadPlan& plan, const std::string& showFolder, std::vector<VersionKept>* kept = nullptr);

// The changelog file of the show folder that holds the version of the
// service's changelog `name` (listed with `size` and, where given, `sha256`)
// with other content, or that cannot be read to tell: this computer's own
// version of that number, perhaps never shared, which a download must not
// write over. Empty when no file of the show folder holds that version, or
// only files with the service's content.
std::string LocalVersionClash(
    const std::string& showFolder, const std::string& name, std::uint64_t size, const std::string& sha256);

} // namespace mivo::networking
