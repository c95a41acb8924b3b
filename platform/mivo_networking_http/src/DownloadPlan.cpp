/*
 * Builds and trims the list of show files to download. GetDownloadPlan keeps only the service's
 * entries that ShowFileName accepts for their kind, and reads the version of each changelog.
 * ValidateDownloadPlan then drops files the show folder already holds unchanged. It also drops
 * changelogs that would overwrite a local version of the same number, which LocalVersionClash
 * finds by scanning the folder. Refused and kept entries are written to standard error and, when
 * the caller passes them, to its out-lists.
 */
#include <mivo_networking_http/networking/DownloadPlan.h>
#include <mivo_networking_http/networking/ShowFileName.h>

#include "Sha256.h"

#include <mivo_core/cmn/MIVOVersion.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

namespace mivo::networking {

namespace {

// The version in a changelog file name "<any>-<major>.<minor>.logdata".
std::optional<cmn::MIVOVersion> VersionOfName(const std::string& name)
{
    const std::string extension = ".logdata";
    // A name that is only ".logdata" has no stem and is refused here.
    if (name.size() <= extension.size() || !name.ends_with(extension)) {
        return std::nullopt;
    }
    const std::string stem = name.substr(0, name.size() - extension.size());
    // The last dash counts: for "my-show-2.3.logdata" the stem is "my-show-2.3", and the text
    // parsed is "2.3".
    const auto dash = stem.rfind('-');
    if (dash == std::string::npos) {
        return std::nullopt;
    }
    return cmn::MIVOVersion::Parse(std::string_view(stem).substr(dash + 1));
}

// A file whose size cannot be read counts as different. The hash is computed only when the size
// matches and a hash was listed.
bool SameContent(const std::filesystem::path& path, std::uint64_t size, const std::string& sha256)
{
    std::error_code ec;
    const auto actual = std::filesystem::file_size(path, ec);
    if (ec || actual != size) {
        return false;
    }
    return sha256.empty() || Sha256OfFile(path.string()) == sha256;
}

} // namespace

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
        // A LOG entry whose version text does not parse keeps logMajor and logMinor at 0.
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

DownloadPlan ValidateDownloadPlan(
    const DownloadPlan& plan, const std::string& showFolder, std::vector<VersionKept>* kept)
{
    DownloadPlan needed;
    for (const DownloadPlanEntry& entry : plan) {
        // This check runs again here, so a plan not built by GetDownloadPlan still loses names
        // that are not acceptable.
        const auto path = ShowFileName::TargetPath(showFolder, entry.file.name, entry.kind);
        if (!path) {
            continue;
        }
        std::error_code ec;
        const auto size = std::filesystem::file_size(*path, ec);
        // A missing file sets ec, so its entry is needed. The hash is read only once the cheap
        // size check has passed.
        bool current = !ec && std::filesystem::is_regular_file(*path, ec) && size == entry.file.size;
        if (current && !entry.file.sha256.empty()) {
            current = Sha256OfFile(*path) == entry.file.sha256;
        }
        if (current) {
            continue;
        }
        // Only a changelog that is missing or differs reaches this check; a current one was
        // skipped above.
        if (entry.kind == "LOG") {
            const std::string local
                = LocalVersionClash(showFolder, entry.file.name, entry.file.size, entry.file.sha256);
            if (!local.empty()) {
                std::cerr << "The web service's changelog \"" << Printable(entry.file.name)
                          << "\" is not downloaded: \"" << Printable(local)
                          << "\" on this computer holds that version otherwise and is kept.\n";
                if (kept != nullptr) {
                    kept->push_back({ entry, local });
                }
                continue;
            }
        }
        needed.push_back(entry);
    }
    return needed;
}

} // namespace mivo::networking

namespace mivo::networking {

std::string LocalVersionClash(
    const std::string& showFolder, const std::string& name, std::uint64_t size, const std::string& sha256)
{
    // A name without a version that parses can clash with nothing.
    const auto version = VersionOfName(name);
    if (!version) {
        return {};
    }
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields no entries, so no clash is reported.
    for (const auto& entry : std::filesystem::directory_iterator(showFolder, ec)) {
        const std::string local = entry.path().filename().string();
        std::error_code typeError;
        // symlink_status does not follow links, so only plain files count, and a link whose name
        // carries the version is ignored.
        if (entry.symlink_status(typeError).type() != std::filesystem::file_type::regular
            || VersionOfName(local) != version) {
            continue;
        }
        // The first same-version file whose size or hash differs from the service's is returned.
        // This includes a file under the service's own name, which is then kept rather than
        // overwritten. Example: the service lists "a-2.3.logdata" with 100 bytes and the folder
        // holds "b-2.3.logdata" with 120 bytes, so "b-2.3.logdata" is returned.
        if (!SameContent(entry.path(), size, sha256)) {
            return local;
        }
    }
    return {};
}

} // namespace mivo::networking
