/*
 * Downloads one file from the web service into a kit::StagedFile and commits it. Stage hands
 * StagedFile a produce callback that fetches the body. The callback passes each chunk through a
 * sink that counts it, hashes it with SHA-256 and writes it. It then throws DownloadCancelled on
 * cancel, or a DownloadException with a user message on a failed fetch, a refusing status, or a
 * wrong size or checksum. Download commits only a file that Stage returned. The timeout, cancel
 * flag and credentials go straight to the HttpClient; the progress callback is kept here and
 * passed to each fetch.
 */
#include <mivo_networking_http/mivo_download/DownloadException.h>
#include <mivo_networking_http/networking/MIVODownloader.h>
#include <mivo_networking_http/networking/ServiceText.h>

#include "HttpClient.h"

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <mivo_core/cmn/MIVOVersion.h>

#include <QCryptographicHash>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace mivo::networking {

namespace fs = std::filesystem;

namespace {

// With the system's reason, which names the file and its folder.
std::string NotWritten(const std::string& destinationPath, const std::string& reason)
{
    // The system's reason follows the fixed sentence.
    return "The file " + fs::path(destinationPath).filename().string()
        + " could not be written to the show folder. " + reason;
}

// The changelog file of the highest version in `folder` but `except`; empty
// for none.
std::string NewestChangeLogBeside(const fs::path& folder, const fs::path& except)
{
    // The text after the last dash of the stem is given to MIVOVersion::Parse; names with no dash
    // or an unparsable tail are skipped.
    constexpr std::string_view kExtension = ".logdata";
    std::string newest;
    std::optional<cmn::MIVOVersion> newestVersion;
    std::error_code error;
    // An iteration error ends the loop quietly with what was found so far; a missing folder gives
    // an empty result.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // Hidden names, the destination itself and anything not a regular file are skipped;
        // symlink_status does not follow links, so a link to a file is skipped too.
        if (!name.ends_with(kExtension) || name.front() == '.' || it->path() == except
            || it->symlink_status(typeError).type() != fs::file_type::regular) {
            continue;
        }
        const std::string stem = name.substr(0, name.size() - kExtension.size());
        const auto dash = stem.rfind('-');
        const auto version = dash == std::string::npos
            ? std::nullopt
            : cmn::MIVOVersion::Parse(std::string_view(stem).substr(dash + 1));
        // On equal versions the first one seen stays.
        if (version && (!newestVersion || *newestVersion < *version)) {
            newestVersion = version;
            newest = it->path().string();
        }
    }
    return newest;
}

} // namespace

MIVODownloader::MIVODownloader(
    const std::string& baseAddress, const ShowCredentials& credentials, int productId)
    : http_(std::make_unique<HttpClient>(baseAddress))
{
    http_->SetCredentials(credentials, productId);
}

MIVODownloader::~MIVODownloader() = default;

void MIVODownloader::SetTimeout(std::chrono::milliseconds timeout)
{
    http_->SetTimeout(timeout);
}

void MIVODownloader::SetCancelFlag(const std::atomic<bool>* cancelFlag)
{
    http_->SetCancelFlag(cancelFlag);
}

void MIVODownloader::SetProgress(ProgressFunction progress)
{
    progress_ = std::move(progress);
}

void MIVODownloader::Download(const std::string& link, const std::string& destinationPath,
    std::optional<std::uint64_t> expectedSize, const std::string& expectedSha256)
{
    kit::StagedFile file = Stage(link, destinationPath, expectedSize, expectedSha256);
    try {
        file.Commit();
    } catch (const kit::IoError& e) {
        throw mivo_download::DownloadException(NotWritten(destinationPath, e.what()));
    }
}

kit::StagedFile MIVODownloader::Stage(const std::string& link, const std::string& destinationPath,
    std::optional<std::uint64_t> expectedSize, const std::string& expectedSha256)
{
    using mivo_download::DownloadException;
    const fs::path destination(destinationPath);
    const std::string name = destination.filename().string();

    std::error_code ec;
    // A failure here is ignored; a missing folder then surfaces when the staged file is made and
    // is reported through NotWritten.
    fs::create_directories(destination.parent_path(), ec);
    const std::string tooLarge
        = "The file " + name + " is larger than the web service said; it was not installed.";
    auto produce = [&](const kit::ContentSink& write) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        std::uint64_t received = 0;
        std::string writeFailed;

        const HttpClient::Sink sink = [&](const QByteArray& chunk) {
            // Counts every chunk given to the sink, even one the write then rejects.
            received += static_cast<std::uint64_t>(chunk.size());
            hash.addData(chunk);
            try {
                write(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
            } catch (const kit::IoError& e) {
                // Returning false stops the exchange with SinkRefused; writeFailed is checked
                // first below, so the user sees the system's reason rather than the generic
                // refusal.
                writeFailed = e.what();
                return false;
            }
            return true;
        };
        const HttpClient::Reply reply
            = http_->Fetch(QString::fromStdString(link), sink, progress_, expectedSize);

        // fail always throws, so the breaks after it are never reached.
        auto fail = [](const std::string& message) { throw DownloadException(message); };
        if (!writeFailed.empty()) {
            fail(NotWritten(destinationPath, writeFailed));
        }
        switch (reply.outcome) {
        case HttpClient::Outcome::Cancelled:
            throw mivo_download::DownloadCancelled();
        case HttpClient::Outcome::NoService:
            fail(reply.error.toStdString());
            break;
        case HttpClient::Outcome::TimedOut:
        case HttpClient::Outcome::NetworkError:
            fail("The download of " + name + " failed. " + reply.error.toStdString());
            break;
        case HttpClient::Outcome::Refused:
            if (reply.tooLarge) {
                fail(tooLarge);
            }
            fail("The download of " + name + " failed. " + reply.error.toStdString());
            break;
        case HttpClient::Outcome::Answered:
            if (reply.status < 200 || reply.status >= 300) {
                const std::string message = PlainLine(ServiceMessage(reply.body));
                fail("The web service refused the download of " + name + " (HTTP "
                    + std::to_string(reply.status) + ")" + (message.empty() ? "." : ": " + message));
            }
            break;
        }
        // Also catches a body shorter than expectedSize, which the body limit alone would let
        // through.
        if (expectedSize && received != *expectedSize) {
            fail("The file " + name + " is not of the size the web service gave; it was not installed.");
        }
        // An empty expectedSha256 skips the check; toHex gives lowercase, matching how listed
        // sha256 values are lowercased in NetworkApiInterface.
        if (!expectedSha256.empty() && hash.result().toHex().toStdString() != expectedSha256) {
            fail("The file " + name + " does not match its checksum; it was not installed.");
        }
    };
    // A version of the changelog takes the mode and group of the newest one
    // here, as a saved version takes those of the version it was made from:
    // a team's private (0600) or shared (0660) versions stay so.
    const std::string madeFrom = destination.extension() == ".logdata"
        ? NewestChangeLogBeside(destination.parent_path(), destination)
        : std::string();
    try {
        // An IoError from making the staged file becomes the NotWritten message; exceptions of
        // other types are not caught here.
        return kit::StagedFile(destinationPath, produce, 0666, madeFrom);
    } catch (const kit::IoError& e) {
        throw DownloadException(NotWritten(destinationPath, e.what()));
    }
}

} // namespace mivo::networking
