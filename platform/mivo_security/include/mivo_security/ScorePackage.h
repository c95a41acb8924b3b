#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mivo_sec {

// The key file a show keeps beside its score package.
inline constexpr const char* kKeyFileName = "show.key";
// Length of a score package key, in bytes.
inline constexpr std::size_t kKeyBytes = 32;
// Largest plain content a package may hold; larger files are refused unread.
inline constexpr std::size_t kMaxPlainBytes = std::size_t(1) << 30;

// Enciphers `plain` under `key` (kKeyBytes long) into a score package at `path`.
// The file is written under a temporary name in the same folder and renamed
// into place, so an existing package is replaced whole or not at all. Throws
// std::runtime_error (kit::IoError) with a sentence naming the file on failure.
void WriteScorePackage(
    const std::string& path, const std::vector<unsigned char>& plain, const std::vector<unsigned char>& key);

// kKeyBytes bytes from libgcrypt's strong random number generator.
std::vector<unsigned char> GenerateKey();

// The key held in a key file: exactly kKeyBytes raw bytes. Throws
// std::runtime_error (kit::IoError) when the file is missing, unreadable or of
// another length.
std::vector<unsigned char> ReadKeyFile(const std::string& path);

// Writes `key` (kKeyBytes long) as a key file readable by its owner only
// (mode 0600), replacing any file of that name. Throws std::runtime_error
// (kit::IoError) on failure.
void WriteKeyFile(const std::string& path, const std::vector<unsigned char>& key);

} // namespace mivo_sec
