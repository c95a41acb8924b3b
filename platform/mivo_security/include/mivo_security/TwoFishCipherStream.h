#pragma once

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "mivo_security/CipherStream.h"

namespace mivo_sec {

// Deciphers a score package (see ScorePackage.h and this library's README for
// the file layout): Twofish-256 in CTR mode, authenticated with HMAC-SHA256.
//
// The constructors never throw. A missing, truncated, oversized or damaged file,
// a wrong key or an unreadable key file each leave the object invalid with an
// empty stream and write one line to standard error. The key never appears in
// any message.
class TwoFishCipherStream : public CipherStream {
public:
    // Reads the key from the key file "show.key" in the folder of `path`.
    explicit TwoFishCipherStream(const std::string& path);
    // The same, for a reading that may be called off: reading the file,
    // checking its tag and deciphering it look at `stop` every few MiB, and
    // when it is true the object ends up invalid at once, with no line written.
    TwoFishCipherStream(const std::string& path, const std::atomic<bool>& stop);
    // `key` must be the 32 bytes the package was written with. `second` is
    // accepted for callers that hold a second byte vector; it is not used.
    TwoFishCipherStream(
        const std::string& path, std::vector<unsigned char> key, std::vector<unsigned char> second);
    ~TwoFishCipherStream() override;

    // The plain content, as an std::istringstream.
    std::istream& GetStream() override;
    bool IsValid() const override;
    const std::string& ErrorMessage() const override;

private:
    void Open(const std::string& path, const std::vector<unsigned char>* givenKey,
        const std::atomic<bool>* stop = nullptr);
    void Fail(const char* message) noexcept;

    std::istringstream stream;
    std::string error;
    bool valid = false;
};

} // namespace mivo_sec
