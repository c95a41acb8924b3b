#pragma once

#include <mivo_networking_http/networking/DownloadCallbacks.h>
#include <mivo_networking_http/networking/DownloadPlan.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include <atomic>
#include <memory>
#include <string>

namespace mivo_download {

// Downloads the plan's files into the show folder, one after the other, each
// under a temporary name until it is whole and checked (MIVODownloader); once
// all are, they are put in place together. Reports the total size first
// (callbacks->downloadSize), then status texts and per-file progress (of the
// listed size).
// Call it on the thread that should carry the transfers; it makes its own
// network access there.
//
// `targetFolder`: where the files go; empty for the account's show folder.
// Returns the show's package information read afresh from the folder
// afterwards. Throws DownloadCancelled when the cancel flag stopped it and
// DownloadException when a file fails; either way the files it wrote are
// removed and the show folder is as it was.
mivo::networking::ShowPackageInfo PerformShowDownload(const mivo::networking::ShowAccount& account,
    std::shared_ptr<mivo::networking::DownloadCallbacks> callbacks, const std::atomic<bool>* cancelFlag,
    const std::string& targetFolder, int productId, std::unique_ptr<mivo::networking::DownloadPlan> plan);

} // namespace mivo_download
