#pragma once

#include <stdexcept>
#include <string>

namespace mivo_download {

// A show or changelog download failed; the message is a sentence for the user.
class DownloadException : public std::runtime_error {
public:
    explicit DownloadException(const std::string& message);
    ~DownloadException() override;
};

// The download stopped because its cancel flag was set.
class DownloadCancelled : public DownloadException {
public:
    DownloadCancelled();
    ~DownloadCancelled() override;
};

} // namespace mivo_download
