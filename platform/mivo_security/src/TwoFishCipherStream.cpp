#include "mivo_security/TwoFishCipherStream.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "BackgroundRelease.h"
#include "FileAccess.h"
#include "Gcrypt.h"
#include "PackageFormat.h"
#include "mivo_security/ScorePackage.h"

namespace mivo_sec {

TwoFishCipherStream::TwoFishCipherStream(const std::string& path)
{
    Open(path, nullptr);
}

TwoFishCipherStream::TwoFishCipherStream(const std::string& path, const std::atomic<bool>& stop)
{
    Open(path, nullptr, &stop);
}

TwoFishCipherStream::TwoFishCipherStream(
    const std::string& path, std::vector<unsigned char> key, std::vector<unsigned char> /*second*/)
{
    Open(path, &key);
    detail::Wipe(key.data(), key.size());
}

TwoFishCipherStream::~TwoFishCipherStream()
{
    detail::ReleaseInBackground(std::move(stream).str());
}

std::istream& TwoFishCipherStream::GetStream()
{
    return stream;
}

bool TwoFishCipherStream::IsValid() const
{
    return valid;
}

const std::string& TwoFishCipherStream::ErrorMessage() const
{
    return error;
}

void TwoFishCipherStream::Open(
    const std::string& path, const std::vector<unsigned char>* givenKey, const std::atomic<bool>* stop)
{
    // Whatever goes wrong, the caller gets an object: a show without a readable
    // score still plays.
    try {
        std::string file = detail::ReadWholeFile(
            path, detail::kHeaderBytes + kMaxPlainBytes + detail::kTagBytes, "score package",
            detail::kHeaderBytes,
            [&](std::string_view head, std::size_t size) { detail::CheckPackageHeader(head, size, path); },
            stop);
        std::optional<detail::SecretBytes> fileKey;
        if (givenKey == nullptr) {
            std::filesystem::path keyPath(path);
            keyPath.replace_filename(kKeyFileName);
            fileKey.emplace(ReadKeyFile(keyPath.string()));
        }
        const std::vector<unsigned char>& key = givenKey != nullptr ? *givenKey : fileKey->get();
        stream.str(detail::OpenPackage(std::move(file), key, path, stop));
        stream.clear();
        valid = true;
    } catch (const detail::ReadingStopped& e) {
        // Nothing is wrong with the file: the caller no longer wants it.
        valid = false;
        stream.str(std::string());
        stream.clear();
        try {
            error = e.what();
        } catch (...) {
            // Out of memory: the object stays invalid, which is all a caller
            // needs to know.
        }
    } catch (const std::exception& e) {
        Fail(e.what());
    } catch (...) {
        Fail("A score package could not be opened.");
    }
}

void TwoFishCipherStream::Fail(const char* message) noexcept
{
    valid = false;
    stream.str(std::string());
    stream.clear();
    try {
        error = message;
        // One write of the whole line, so that lines of other threads do not
        // cut into it.
        std::cerr << (error + '\n') << std::flush;
    } catch (...) {
        // Out of memory or a standard error that throws: the object stays
        // invalid, which is all a caller needs to know.
    }
}

} // namespace mivo_sec
