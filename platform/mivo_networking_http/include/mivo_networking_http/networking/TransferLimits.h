#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// The bounds the web-service client keeps, whatever the service sends
// (docs/web-service.md).
namespace mivo::networking::limits {

// At most this much of an answer is held in memory at a time while it is read;
// a download is written on piece by piece.
inline constexpr std::size_t kReadBufferSize = 256 * 1024;

// JSON and error answers are read whole into memory up to this size; a larger
// one is refused.
inline constexpr std::int64_t kMaxAnswerSize = 4 * 1024 * 1024;

// A request may take the timeout plus the time its bytes (sent and received)
// take at this rate: a service that trickles is cut off however steadily it
// sends.
inline constexpr std::uint64_t kMinimumBytesPerSecond = 16 * 1024;

// A file list longer than this is refused: each file is a request, and a
// download holds one open file per file until the whole show is in.
inline constexpr std::size_t kMaxListedFiles = 500;
inline constexpr std::size_t kMaxListedLogs = 10000;

} // namespace mivo::networking::limits
