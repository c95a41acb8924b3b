/*
 * Seals and opens score packages. SealPackage lays out the header, draws a nonce and copies the
 * plain content. It then derives a cipher key and a tag key from the package key, enciphers the
 * body in place with Twofish in CTR mode, and appends an HMAC-SHA256 tag over header and
 * ciphertext. OpenPackage checks the header and recomputes the tag in pieces while watching a stop
 * flag, and deciphers only after the tag matches. The RAII wrappers close libgcrypt handles and
 * wipe derived keys on every exit, and each public function turns CryptoFailure into kit::IoError
 * naming the path.
 */
#include "PackageFormat.h"

#include <algorithm>
#include <cstring>

#include "BackgroundRelease.h"
#include "FileAccess.h"
#include "Gcrypt.h"
#include "kit/Exceptions.h"
#include "mivo_security/ScorePackage.h"

namespace mivo_sec::detail {

namespace {

constexpr unsigned char kMagic[4] = { 'M', 'V', 'S', 'C' };
// DeriveKeys MACs these labels without their terminating NUL; changing either text changes every
// derived key, so existing packages would no longer open.
constexpr char kCipherLabel[] = "mivo_sec score v1 cipher";
constexpr char kTagLabel[] = "mivo_sec score v1 tag";
// 32 bytes is both the HMAC-SHA256 output length and the Twofish-256 key length, so a MAC output
// is used whole as a key.
constexpr std::size_t kDerivedKeyBytes = 32;

// The cipher and tag keys of one package key; wiped when done with.
struct DerivedKeys {
    unsigned char cipher[kDerivedKeyBytes] = {};
    unsigned char tag[kDerivedKeyBytes] = {};
    DerivedKeys() = default;
    DerivedKeys(const DerivedKeys&) = delete;
    DerivedKeys& operator=(const DerivedKeys&) = delete;
    ~DerivedKeys()
    {
        Wipe(cipher, sizeof cipher);
        Wipe(tag, sizeof tag);
    }
};

class Mac {
public:
    Mac(const unsigned char* key, std::size_t keySize)
    {
        ThrowIfFailed(OpenMac(&handle_, GCRY_MAC_HMAC_SHA256), "preparing HMAC-SHA256");
        gcry_error_t err = gcry_mac_setkey(handle_, key, keySize);
        if (err != 0) {
            // A throwing constructor never reaches the destructor, so the open handle is closed
            // here before the failure is rethrown.
            gcry_mac_close(handle_);
            ThrowIfFailed(err, "setting the HMAC-SHA256 key");
        }
    }
    Mac(const Mac&) = delete;
    Mac& operator=(const Mac&) = delete;
    ~Mac() { gcry_mac_close(handle_); }

    void Write(const void* data, std::size_t size)
    {
        ThrowIfFailed(gcry_mac_write(handle_, data, size), "computing HMAC-SHA256");
    }
    void Read(unsigned char* out, std::size_t size)
    {
        ThrowIfFailed(gcry_mac_read(handle_, out, &size), "computing HMAC-SHA256");
    }
    // libgcrypt compares in constant time, so a forger learns nothing from how
    // long a wrong tag takes to be refused.
    bool Verify(const unsigned char* tag, std::size_t size)
    {
        gcry_error_t err = gcry_mac_verify(handle_, tag, size);
        // GPG_ERR_CHECKSUM only means the tag differs and becomes false; any other error is a
        // failure of libgcrypt and throws.
        if (gcry_err_code(err) == GPG_ERR_CHECKSUM) {
            return false;
        }
        ThrowIfFailed(err, "checking the HMAC-SHA256 tag");
        return true;
    }

private:
    gcry_mac_hd_t handle_ = nullptr;
};

void CheckKey(const std::vector<unsigned char>& key)
{
    if (key.size() != kKeyBytes) {
        throw CryptoFailure(
            "the key has " + std::to_string(key.size()) + " bytes, not " + std::to_string(kKeyBytes));
    }
}

void DeriveKeys(const std::vector<unsigned char>& key, DerivedKeys& keys)
{
    // A fresh Mac for each label keeps the two derivations apart: each output is HMAC(package key,
    // label), 32 bytes apiece.
    Mac cipher(key.data(), key.size());
    cipher.Write(kCipherLabel, sizeof kCipherLabel - 1);
    cipher.Read(keys.cipher, sizeof keys.cipher);
    Mac tag(key.data(), key.size());
    tag.Write(kTagLabel, sizeof kTagLabel - 1);
    tag.Read(keys.tag, sizeof keys.tag);
}

// CTR mode is its own inverse: the same calls encipher and decipher. Calls one
// after another go on where the keystream left off.
class Keystream {
public:
    Keystream(const DerivedKeys& keys, const unsigned char* nonce)
    {
        ThrowIfFailed(OpenCipher(&handle_, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_CTR), "preparing Twofish");
        try {
            ThrowIfFailed(
                gcry_cipher_setkey(handle_, keys.cipher, sizeof keys.cipher), "setting the Twofish key");
            // The 16-byte counter block is the 8-byte nonce followed by eight zero bytes, as the
            // header layout specifies.
            unsigned char counter[16] = {};
            std::memcpy(counter, nonce, kNonceBytes);
            ThrowIfFailed(
                gcry_cipher_setctr(handle_, counter, sizeof counter), "setting the Twofish counter");
        } catch (...) {
            // As in Mac, the destructor will not run for a throwing constructor, so the handle is
            // closed by hand.
            gcry_cipher_close(handle_);
            throw;
        }
    }
    Keystream(const Keystream&) = delete;
    Keystream& operator=(const Keystream&) = delete;
    ~Keystream() { gcry_cipher_close(handle_); }

    void Apply(unsigned char* data, std::size_t size)
    {
        // Empty content never reaches libgcrypt.
        if (size > 0) {
            ThrowIfFailed(gcry_cipher_encrypt(handle_, data, size, nullptr, 0), "running Twofish");
        }
    }

private:
    gcry_cipher_hd_t handle_ = nullptr;
};

} // namespace

std::string SealPackage(
    const std::vector<unsigned char>& plain, const std::vector<unsigned char>& key, const std::string& path)
{
    try {
        EnsureGcrypt();
        CheckKey(key);
        if (plain.size() > kMaxPlainBytes) {
            throw CryptoFailure("the content is " + std::to_string(plain.size())
                + " bytes long, more than the " + std::to_string(kMaxPlainBytes)
                + " bytes a package may hold");
        }
        // The string starts zero-filled, so the reserved bytes 5 to 7 stay zero; for example, 100
        // bytes of content make a file of 16 + 100 + 32 = 148 bytes.
        std::string file(kHeaderBytes + plain.size() + kTagBytes, '\0');
        auto* bytes = reinterpret_cast<unsigned char*>(file.data());
        std::memcpy(bytes, kMagic, sizeof kMagic);
        bytes[4] = kFormatVersion;
        // A fresh nonce per file keeps two packages under the same key from
        // ever sharing a keystream.
        gcry_create_nonce(bytes + kNonceOffset, kNonceBytes);
        // Skipped when empty, since the data pointer of an empty vector may be null.
        if (!plain.empty()) {
            std::memcpy(bytes + kHeaderBytes, plain.data(), plain.size());
        }

        DerivedKeys keys;
        DeriveKeys(key, keys);
        // Encipher first, then tag: the tag covers the ciphertext, which lets OpenPackage verify
        // before deciphering anything.
        Keystream(keys, bytes + kNonceOffset).Apply(bytes + kHeaderBytes, plain.size());
        Mac mac(keys.tag, sizeof keys.tag);
        mac.Write(bytes, kHeaderBytes + plain.size());
        mac.Read(bytes + kHeaderBytes + plain.size(), kTagBytes);
        return file;
    } catch (const CryptoFailure& e) {
        // Only CryptoFailure is rewritten here; other exceptions such as std::bad_alloc pass
        // through unchanged.
        throw kit::IoError("Cannot write the score package " + Quoted(path) + ": " + e.what() + ".");
    }
}

void CheckPackageHeader(std::string_view head, std::size_t fileSize, const std::string& path)
{
    const std::string name = "The score package " + Quoted(path);
    // The file must hold at least 16 + 32 = 48 bytes, and `head` must hold the whole 16-byte
    // header before its bytes are read below.
    if (fileSize < kHeaderBytes + kTagBytes || head.size() < kHeaderBytes) {
        throw kit::IoError(
            name + " is too short (" + std::to_string(fileSize) + " bytes) to be a score package.");
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        throw kit::IoError(name + " is not a score package.");
    }
    // When the version matches but a reserved byte is nonzero, the message adds "with unknown
    // flags".
    if (bytes[4] != kFormatVersion || bytes[5] != 0 || bytes[6] != 0 || bytes[7] != 0) {
        throw kit::IoError(name + " has format version " + std::to_string(bytes[4])
            + (bytes[4] == kFormatVersion ? " with unknown flags" : "") + "; this program reads version "
            + std::to_string(kFormatVersion) + ".");
    }
}

std::string OpenPackage(std::string&& file, const std::vector<unsigned char>& key, const std::string& path,
    const std::atomic<bool>* stop)
{
    const std::string name = "The score package " + Quoted(path);
    CheckPackageHeader(file, file.size(), path);
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());

    // This cannot underflow, because CheckPackageHeader has ensured at least 48 bytes; a 148-byte
    // file gives a body of 100.
    const std::size_t bodySize = file.size() - kHeaderBytes - kTagBytes;
    bool tagMatches = false;
    try {
        EnsureGcrypt();
        CheckKey(key);
        DerivedKeys keys;
        DeriveKeys(key, keys);
        Mac mac(keys.tag, sizeof keys.tag);
        // On a stop, the buffer is handed to ReleaseInBackground before throwing, so `file` is
        // moved-from afterwards.
        const auto stopped = [&] {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                ReleaseInBackground(std::move(file));
                throw ReadingStopped();
            }
        };
        // The last piece is cut short by std::min, so exactly header plus body is MACed.
        for (std::size_t done = 0; done < kHeaderBytes + bodySize; done += kStopCheckBytes) {
            stopped();
            mac.Write(bytes + done, std::min(kStopCheckBytes, kHeaderBytes + bodySize - done));
        }
        // A wrong key and a damaged file look the same from here; nothing is
        // deciphered unless the tag matches.
        tagMatches = mac.Verify(bytes + kHeaderBytes + bodySize, kTagBytes);
        if (tagMatches) {
            unsigned char nonce[kNonceBytes];
            std::memcpy(nonce, bytes + kNonceOffset, kNonceBytes);
            Keystream keystream(keys, nonce);
            // Each piece is deciphered where it lies and moved down over the
            // header while it is still in the cache: the plain content starts
            // the string, with no pass over the whole of it afterwards.
            for (std::size_t done = 0; done < bodySize; done += kStopCheckBytes) {
                stopped();
                const std::size_t piece = std::min(kStopCheckBytes, bodySize - done);
                keystream.Apply(bytes + kHeaderBytes + done, piece);
                // The destination trails the source by 16 bytes and the two overlap whenever a
                // piece is longer than that, which is why memmove is used.
                std::memmove(bytes + done, bytes + kHeaderBytes + done, piece);
            }
        }
    } catch (const CryptoFailure& e) {
        throw kit::IoError("Cannot open the score package " + Quoted(path) + ": " + e.what() + ".");
    }
    // This is checked outside the try, so the damage message does not carry the "Cannot open"
    // prefix.
    if (!tagMatches) {
        throw kit::IoError(name + " is damaged, or the show's key is not the one it was written with.");
    }
    // Dropping the last 48 bytes removes the leftover ciphertext tail and the tag, leaving exactly
    // the plain content.
    file.resize(bodySize);
    return std::move(file);
}

} // namespace mivo_sec::detail
