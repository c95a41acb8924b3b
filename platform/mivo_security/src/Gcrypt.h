#pragma once

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gcrypt.h>

namespace mivo_sec::detail {

// A failure of the cipher machinery, as the end of a sentence that the caller
// begins with the file it was working on ("... : Twofish failed: <reason>").
class CryptoFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Initialises libgcrypt once per process, whichever thread comes first, unless
// another part of the process has done so already. Throws CryptoFailure when the
// installed library is older than the headers we were built with.
void EnsureGcrypt();

// Open a handle for key material, in the secure pool where there is room. The
// pool can still run out where another part of the process set libgcrypt up
// with a fixed one; the handle is then an ordinary one, which libgcrypt wipes
// on closing just the same, so the cipher works for any number of threads.
gcry_error_t OpenCipher(gcry_cipher_hd_t* handle, int algorithm, int mode);
gcry_error_t OpenMac(gcry_mac_hd_t* handle, int algorithm);

// Throws CryptoFailure naming `what` and libgcrypt's reason when `err` is set.
void ThrowIfFailed(gcry_error_t err, const char* what);

// Overwrites memory that held key material, in a way the compiler keeps.
void Wipe(void* data, std::size_t size);

// A byte vector that is wiped when it goes away, for keys read or derived here.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::vector<unsigned char> bytes)
        : bytes_(std::move(bytes))
    {
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { Wipe(bytes_.data(), bytes_.size()); }

    const std::vector<unsigned char>& get() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
};

} // namespace mivo_sec::detail
