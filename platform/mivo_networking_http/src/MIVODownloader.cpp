#include <mivo_networking_http/mivo_download/DownloadException.h>
#include <mivo_networking_http/networking/MIVODownloader.h>
#include <mivo_networking_http/networking/ServiceText.h>

#include "HttpClient.h"

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>

#include <QCryptographicHash>

#include <filesystem>

namespace mivo::networking {

namespace fs = std::filesystem;

namespace {

std::string NotWritten(const std::string& destinationPath)
{
    return "The file " + fs::path(destinationPath).filename().string()
        + " could not be written to the show folder.";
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
    } catch (const kit::IoError&) {
        throw mivo_download::DownloadException(NotWritten(destinationPath));
    }
}

kit::StagedFile MIVODownloader::Stage(const std::string& link, const std::string& destinationPath,
    std::optional<std::uint64_t> expectedSize, const std::string& expectedSha256)
{
    using mivo_download::DownloadException;
    const fs::path destination(destinationPath);
    const std::string name = destination.filename().string();

    std::error_code ec;
    fs::create_directories(destination.parent_path(), ec);
    const std::string notWritten = NotWritten(destinationPath);
    const std::string tooLarge
        = "The file " + name + " is larger than the web service said; it was not installed.";
    auto produce = [&](const kit::ContentSink& write) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        std::uint64_t received = 0;
        bool writeFailed = false;

        const HttpClient::Sink sink = [&](const QByteArray& chunk) {
            received += static_cast<std::uint64_t>(chunk.size());
            hash.addData(chunk);
            try {
                write(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
            } catch (const kit::IoError&) {
                writeFailed = true;
                return false;
            }
            return true;
        };
        const HttpClient::Reply reply
            = http_->Fetch(QString::fromStdString(link), sink, progress_, expectedSize);

        auto fail = [](const std::string& message) { throw DownloadException(message); };
        if (writeFailed) {
            fail(notWritten);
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
        if (expectedSize && received != *expectedSize) {
            fail("The file " + name + " is not of the size the web service gave; it was not installed.");
        }
        if (!expectedSha256.empty() && hash.result().toHex().toStdString() != expectedSha256) {
            fail("The file " + name + " does not match its checksum; it was not installed.");
        }
    };
    try {
        return kit::StagedFile(destinationPath, produce);
    } catch (const kit::IoError&) {
        throw DownloadException(notWritten);
    }
}

} // namespace mivo::networking
