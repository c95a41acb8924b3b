/*
 * Downloads the files of a plan into a show folder and returns the package read back from that
 * folder. Each file is fetched through MIVODownloader into a staged file, with its listed size and
 * SHA-256, at a path that ShowFileName accepts. The staged files are committed in plan order only
 * after every file is in and no cancel was seen. Callbacks report the total size, each file's
 * progress and status lines. A missing callbacks object is replaced by an empty one, so each
 * callback is tested before use.
 */
#include <mivo_networking_http/mivo_download/DownloadException.h>
#include <mivo_networking_http/mivo_download/PerformShowDownload.h>
#include <mivo_networking_http/networking/MIVODownloader.h>
#include <mivo_networking_http/networking/ShowFileName.h>

#include "HttpClient.h"

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

namespace mivo_download {

using namespace mivo::networking;

namespace {

// The size callback takes an int32, so larger totals are clamped. For example, 3221225472 bytes is
// reported as 2147483647.
std::int32_t ClampedSize(std::uint64_t size)
{
    return size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
        ? std::numeric_limits<std::int32_t>::max()
        : static_cast<std::int32_t>(size);
}

} // namespace

ShowPackageInfo PerformShowDownload(const ShowAccount& account, std::shared_ptr<DownloadCallbacks> callbacks,
    const std::atomic<bool>* cancelFlag, const std::string& targetFolder, int productId,
    std::unique_ptr<DownloadPlan> plan)
{
    if (!callbacks) {
        callbacks = std::make_shared<DownloadCallbacks>();
    }
    const std::string folder = targetFolder.empty() ? account.package.showFolder : targetFolder;
    // A null plan gives an empty plan: nothing is fetched, yet the folder is still read back.
    const DownloadPlan entries = plan ? *plan : DownloadPlan {};
    auto cancelled = [&] { return cancelFlag != nullptr && cancelFlag->load(); };

    // The sum is kept in 64 bits, so several large files cannot overflow before the clamp.
    std::uint64_t total = 0;
    for (const DownloadPlanEntry& entry : entries) {
        total += entry.file.size;
    }
    if (callbacks->downloadSize) {
        callbacks->downloadSize(ClampedSize(total));
    }
    if (callbacks->status) {
        callbacks->status("Downloading " + std::to_string(entries.size()) + " show files...");
    }

    MIVODownloader downloader(account.package.webServiceBase, account.credentials, productId);
    downloader.SetCancelFlag(cancelFlag);
    // Every file waits under its temporary name until all are in and checked:
    // a cancelled or failed download leaves the show folder as it was, never a
    // new show.json beside old songs, nor files of a list that was not whole.
    std::vector<kit::StagedFile> staged;
    staged.reserve(entries.size());
    std::size_t number = 0;
    for (const DownloadPlanEntry& entry : entries) {
        ++number;
        if (cancelled()) {
            throw DownloadCancelled();
        }
        const auto path = ShowFileName::TargetPath(folder, entry.file.name, entry.kind);
        // A refused name aborts the whole download before any commit. Refused names include a
        // separator, a leading dot, one of the program's own files, or the wrong extension for its
        // kind.
        if (!path) {
            throw DownloadException("The web service named a show file that cannot be accepted.");
        }
        if (callbacks->progressStatus) {
            callbacks->progressStatus("Downloading " + entry.file.name + " (" + std::to_string(number)
                + " of " + std::to_string(entries.size()) + ")");
        }
        const std::string name = entry.file.name;
        const std::uint64_t listedSize = entry.file.size;
        // The listed size is the total: the body may not be larger, whatever
        // its header says.
        downloader.SetProgress([&callbacks, name, listedSize](std::uint64_t received, std::uint64_t) {
            // name and listedSize are copied into the lambda, while callbacks is held by
            // reference. A new lambda is set for each file.
            if (callbacks->progress) {
                callbacks->progress(name, received, listedSize);
            }
        });
        // The show id and the file name each go through HttpClient::Segment before being joined
        // into the relative link.
        const std::string link = "shows/" + HttpClient::Segment(account.credentials.showId).toStdString()
            + "/files/" + HttpClient::Segment(entry.file.name).toStdString();
        staged.push_back(downloader.Stage(link, *path, entry.file.size, entry.file.sha256));
    }
    // A cancel raised during the last file is caught here, still before any commit.
    if (cancelled()) {
        throw DownloadCancelled();
    }
    for (kit::StagedFile& file : staged) {
        try {
            file.Commit();
        } catch (const kit::IoError& e) {
            // The message names only the file's base name, followed by the I/O error's own text.
            throw DownloadException("The file " + std::filesystem::path(file.Path()).filename().string()
                + " could not be written to the show folder. " + e.what());
        }
    }
    if (callbacks->status) {
        callbacks->status("Download complete.");
    }
    // The returned info comes from the show.json now in the folder.
    return ShowPackageInfo::FromShowFolder(folder);
}

} // namespace mivo_download
