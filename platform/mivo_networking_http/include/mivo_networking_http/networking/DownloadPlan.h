#pragma once

#include <mivo_networking_http/networking/FileInfo.h>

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

// The entries whose file is missing in the show folder or differs from the list
// (size, or SHA-256 where the list gives one).
DownloadPlan ValidateDownloadPlan(const DownloadPlan& plan, const std::string& showFolder);

} // namespace mivo::networking
