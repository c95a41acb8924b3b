#include "mivo_security/ScorePackage.h"

#include "FileAccess.h"
#include "Gcrypt.h"
#include "PackageFormat.h"
#include "kit/Exceptions.h"

namespace mivo_sec {

void WriteScorePackage(
    const std::string& path, const std::vector<unsigned char>& plain, const std::vector<unsigned char>& key)
{
    std::string file = detail::SealPackage(plain, key, path);
    detail::WriteFileAtomically(path, file.data(), file.size(), 0666, "score package");
}

std::vector<unsigned char> GenerateKey()
{
    try {
        detail::EnsureGcrypt();
    } catch (const detail::CryptoFailure& e) {
        throw kit::RuntimeError(std::string("Cannot generate a key: ") + e.what() + ".");
    }
    std::vector<unsigned char> key(kKeyBytes);
    // The strong level is libgcrypt's CSPRNG, seeded from the kernel. The "very
    // strong" level adds nothing on a kernel with getrandom() and keeps a pool
    // for the life of the process that leak checkers report.
    gcry_randomize(key.data(), key.size(), GCRY_STRONG_RANDOM);
    return key;
}

std::vector<unsigned char> ReadKeyFile(const std::string& path)
{
    std::string content = detail::ReadWholeFile(path, kKeyBytes, "key file");
    if (content.size() != kKeyBytes) {
        std::size_t size = content.size();
        detail::Wipe(content.data(), content.size());
        throw kit::IoError("The key file " + detail::Quoted(path) + " holds " + std::to_string(size)
            + " bytes; a key file holds exactly " + std::to_string(kKeyBytes) + ".");
    }
    std::vector<unsigned char> key(content.begin(), content.end());
    detail::Wipe(content.data(), content.size());
    return key;
}

void WriteKeyFile(const std::string& path, const std::vector<unsigned char>& key)
{
    if (key.size() != kKeyBytes) {
        throw kit::IoError("Cannot write the key file " + detail::Quoted(path) + ": the key has "
            + std::to_string(key.size()) + " bytes, not " + std::to_string(kKeyBytes) + ".");
    }
    detail::WriteFileAtomically(path, key.data(), key.size(), 0600, "key file");
}

} // namespace mivo_sec
