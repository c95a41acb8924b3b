#pragma once

#include <mivo_networking_http/networking/ChangelogFullInfo.h>
#include <mivo_networking_http/networking/ChangelogInfo.h>
#include <mivo_networking_http/networking/FileInfo.h>
#include <mivo_networking_http/networking/RequestResult.h>
#include <mivo_networking_http/networking/ShowCredentials.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace mivo::networking {

class HttpClient;

// The web service's requests for one show (docs/web-service.md). Each call
// blocks until the answer is in, the transfer stalls longer than the timeout,
// takes longer than its bytes allow (limits::kMinimumBytesPerSecond), or the
// cancel flag is seen; it never throws for what the network or the service
// does, but reports it in the result.
//
// An instance belongs to the thread that made it (it holds that thread's
// network access manager) and must be used and destroyed there.
class NetworkApiInterface {
public:
    static constexpr int API_SUCCESS = 0;
    static constexpr int API_BAD_REQUEST = 400;
    static constexpr int API_UNAUTHORIZED = 401;
    static constexpr int API_NOT_FOUND = 404;
    static constexpr int API_SERVER_ERROR = 500;
    // No answer: refused, unreachable, certificate refused, timed out. The
    // message says which ("The web service did not answer within 30 s.").
    static constexpr int API_NETWORK_ERROR = -1;
    // No usable base address is set: every call fails with this.
    static constexpr int API_NO_SERVICE = -2;
    static constexpr int API_CANCELLED = -3;
    // An answer this client cannot read.
    static constexpr int API_BAD_ANSWER = -4;

    static constexpr std::chrono::milliseconds kDefaultTimeout { 30000 };

    // `baseAddress`: "https://host[:port]/path"; plain "http" only to a loopback
    // host. Empty or unusable: every call answers API_NO_SERVICE with a message
    // saying why.
    explicit NetworkApiInterface(const std::string& baseAddress);
    ~NetworkApiInterface();
    NetworkApiInterface(const NetworkApiInterface&) = delete;
    NetworkApiInterface& operator=(const NetworkApiInterface&) = delete;

    void SetCredentials(const ShowCredentials& credentials, int productId);
    // How long a transfer may go without any data moving, and the whole time a
    // request may take beside the time its bytes take.
    void SetTimeout(std::chrono::milliseconds timeout);
    // Checked while a request is in flight; the request is aborted when set.
    void SetCancelFlag(const std::atomic<bool>* cancelFlag);

    RequestResult<FileInfoList> GetAllShowFiles();
    RequestResult<ChangelogInfoList> GetAvailableLogs();
    RequestResult<ChangelogInfo> GetLatestLog();
    RequestResult<ChangelogFullInfo> GetChangelogLinkByVersion(std::uint16_t major, std::uint16_t minor);
    // Sends the changelog file `fileName` (a bare "*.logdata" name) of the show
    // folder as version major.minor.
    RequestResult<ChangelogInfo> UploadChangelog(
        const std::string& showFolder, const std::string& fileName, std::uint16_t major, std::uint16_t minor);

private:
    std::unique_ptr<HttpClient> http_;
};

} // namespace mivo::networking
