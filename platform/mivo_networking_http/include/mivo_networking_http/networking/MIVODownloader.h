#pragma once

#include <mivo_networking_http/networking/ShowCredentials.h>

#include <kit/AtomicFile.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mivo::networking {

class HttpClient;

// Fetches one file of the web service into place. The file is written under a
// temporary name beside the destination as it arrives (never held whole in
// memory), checked, and only then renamed to the destination; a failed,
// refused or cancelled download leaves the destination as it was and no
// partial file behind. A body larger than the expected size is refused as soon
// as that shows. A new changelog version ("*.logdata") takes the mode and
// group of the newest version beside it (kit::WriteFileAtomically's
// `madeFrom`).
//
// An instance belongs to the thread that made it.
class MIVODownloader {
public:
    using ProgressFunction = std::function<void(std::uint64_t received, std::uint64_t total)>;

    MIVODownloader(const std::string& baseAddress, const ShowCredentials& credentials, int productId);
    ~MIVODownloader();
    MIVODownloader(const MIVODownloader&) = delete;
    MIVODownloader& operator=(const MIVODownloader&) = delete;

    void SetTimeout(std::chrono::milliseconds timeout);
    void SetCancelFlag(const std::atomic<bool>* cancelFlag);
    // Called as data arrives; total is 0 while unknown.
    void SetProgress(ProgressFunction progress);

    // `link` is relative to the base address (a link to another host is
    // refused: the token goes to the service only). The file must have
    // `expectedSize` bytes when given and the SHA-256 `expectedSha256` (hex)
    // when not empty. Throws mivo_download::DownloadException with a sentence on
    // any failure, mivo_download::DownloadCancelled when the cancel flag stopped
    // it.
    void Download(const std::string& link, const std::string& destinationPath,
        std::optional<std::uint64_t> expectedSize, const std::string& expectedSha256);
    // The same, but the checked file is left under its temporary name until the
    // result is committed (kit::StagedFile::Commit), so that several files can
    // go in place together; destroyed uncommitted, it is removed.
    kit::StagedFile Stage(const std::string& link, const std::string& destinationPath,
        std::optional<std::uint64_t> expectedSize, const std::string& expectedSha256);

private:
    std::unique_ptr<HttpClient> http_;
    ProgressFunction progress_;
};

} // namespace mivo::networking
