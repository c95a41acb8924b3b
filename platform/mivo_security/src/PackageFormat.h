#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mivo_sec::detail {

// Layout of a score package, format version 1 (all of it is in the README too):
//
//   offset 0    4 bytes   magic "MVSC"
//   offset 4    1 byte    format version, 1
//   offset 5    3 bytes   zero, reserved
//   offset 8    8 bytes   nonce: random, drawn anew for every file written
//   offset 16   n bytes   ciphertext: the plain content under Twofish-256 in CTR
//                         mode; the first counter block is the nonce followed by
//                         eight zero bytes, counted up as one 128-bit big-endian
//                         number per 16-byte block
//   offset 16+n 32 bytes  tag: HMAC-SHA256 over everything before it (header and
//                         ciphertext)
//
// Two keys are derived from the package key, so that the cipher and the tag
// never share a key: cipher key = HMAC-SHA256(key, "mivo_sec score v1 cipher"),
// tag key = HMAC-SHA256(key, "mivo_sec score v1 tag"). The tag is checked, in
// constant time, before a byte is deciphered.
inline constexpr std::size_t kHeaderBytes = 16;
inline constexpr std::size_t kNonceOffset = 8;
inline constexpr std::size_t kNonceBytes = 8;
inline constexpr std::size_t kTagBytes = 32;
inline constexpr unsigned char kFormatVersion = 1;

// The whole package file for `plain` under `key`, to be written to `path` (which
// only names it in messages). Throws kit::IoError when the key has the wrong
// length, the content is too large, or libgcrypt fails.
std::string SealPackage(
    const std::vector<unsigned char>& plain, const std::vector<unsigned char>& key, const std::string& path);

// Throws kit::IoError with a sentence naming the file when `head`, the first
// bytes of a file of `fileSize` bytes, is not the header of a package this
// program reads, or the file is too short to be one.
void CheckPackageHeader(std::string_view head, std::size_t fileSize, const std::string& path);

// The plain content of the package file `file` (read from `path`, which only
// names it in messages). `file` is deciphered in place and moved into the result.
// Throws kit::IoError with a sentence naming the file when it is not a package
// of a known version, is damaged, `key` is not its key, or libgcrypt fails.
// The tag check and the deciphering look at `stop` every kStopCheckBytes and
// throw ReadingStopped when it is true.
std::string OpenPackage(std::string&& file, const std::vector<unsigned char>& key, const std::string& path,
    const std::atomic<bool>* stop = nullptr);

} // namespace mivo_sec::detail
