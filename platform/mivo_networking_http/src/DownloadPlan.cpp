#include <mivo_networking_http/networking/DownloadPlan.h>
#include <mivo_networking_http/networking/ShowFileName.h>

#include "Sha256.h"

#include <mivo_core/cmn/MIVOVersion.h>

#include <filesystem>
#include <iostream>

namespace mivo::networking {

DownloadPlan GetDownloadPlan(const FileInfoList& files, std::vector<std::string>* refused)
{
    DownloadPlan plan;
    for (const FileInfo& file : files) {
        if (!ShowFileName::IsAcceptable(file.name, file.kind)) {
            std::cerr << "The web service listed a file that is not taken: \"" << Printable(file.name)
                      << "\" (" << Printable(file.kind) << ")\n";
            if (refused != nullptr) {
                refused->push_back(Printable(file.name));
            }
            continue;
        }
        DownloadPlanEntry entry;
        entry.file = file;
        entry.kind = file.kind;
        if (file.kind == "LOG") {
            if (const auto version = cmn::MIVOVersion::Parse(file.version)) {
                entry.logMajor = version->GetMajor();
                entry.logMinor = version->GetMinor();
            }
        }
        plan.push_back(std::move(entry));
    }
    return plan;
}

DownloadPlan ValidateDownloadPlan(const DownloadPlan& plan, const std::string& showFolder)
{
    DownloadPlan needed;
    for (const DownloadPlanEntry& entry : plan) {
        const auto path = ShowFileName::TargetPath(showFolder, entry.file.name, entry.kind);
        if (!path) {
            continue;
        }
        std::error_code ec;
        const auto size = std::filesystem::file_size(*path, ec);
        bool current = !ec && std::filesystem::is_regular_file(*path, ec) && size == entry.file.size;
        if (current && !entry.file.sha256.empty()) {
            current = Sha256OfFile(*path) == entry.file.sha256;
        }
        if (!current) {
            needed.push_back(entry);
        }
    }
    return needed;
}

} // namespace mivo::networking
