#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mivo::networking {

// What the show download reports, called on the thread that runs it. Any of the
// functions may be left empty.
struct DownloadCallbacks {
    std::function<void(std::string text)> status;
    std::function<void(std::string text)> progressStatus;
    std::function<void(std::string fileName, std::uint64_t received, std::uint64_t total)> progress;
    std::function<void(std::int32_t size)> downloadSize;
    std::function<void(std::string message)> error;
};

} // namespace mivo::networking
