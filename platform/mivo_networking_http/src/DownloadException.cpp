/*
 * Defines the download exceptions: a failure carries the caller's sentence, and a cancellation
 * always carries one fixed sentence.
 */
#include <mivo_networking_http/mivo_download/DownloadException.h>

namespace mivo_download {

DownloadException::DownloadException(const std::string& message)
    : std::runtime_error(message)
{
}

DownloadException::~DownloadException() = default;

DownloadCancelled::DownloadCancelled()
    : DownloadException("The download was cancelled.")
{
}

DownloadCancelled::~DownloadCancelled() = default;

} // namespace mivo_download
