#pragma once

#include <cstdint>
#include <string>

namespace mivo::networking {

// Receives the show download's status texts and per-file progress. Called on
// the thread that runs the download.
class IReportProgressCallback {
public:
    virtual ~IReportProgressCallback() = default;
    virtual void ReportStatus(const std::string& text) = 0;
    // `received` of `total` bytes of one file; total is 0 while unknown.
    virtual void ReportProgress(const std::string& fileName, std::uint64_t received, std::uint64_t total) = 0;
};

} // namespace mivo::networking
