#pragma once

#include "HttpClient.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

class QNetworkReply;

namespace mivo::networking {

// Runs one request from its start to its end on the calling thread: feeds a
// successful body to the sink (or, for other answers, to the reply's body) a
// bounded piece at a time, and ends it when the cancel flag is set, no data
// moves for the timeout, it takes longer than the timeout plus the time its
// bytes take at limits::kMinimumBytesPerSecond, or a successful body grows
// beyond `bodyLimit`. The reply stays the caller's.
HttpClient::Reply RunExchange(QNetworkReply* reply, const HttpClient::Sink& sink,
    const HttpClient::Progress& progress, std::optional<std::uint64_t> bodyLimit,
    std::chrono::milliseconds timeout, const std::atomic<bool>* cancelFlag);

} // namespace mivo::networking
