#include "Gcrypt.h"

#include <cstring>
#include <mutex>
#include <string>

namespace mivo_sec::detail {

namespace {

constexpr unsigned kSecurePoolBytes = 65536;

bool OutOfSecureMemory(gcry_error_t err)
{
    return gcry_err_code(err) == GPG_ERR_ENOMEM;
}

std::string InitialiseOnce()
{
    // Another library of the process (or the program) may have initialised
    // libgcrypt already; its settings then stand and must not be changed.
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
        if (!gcry_check_version(GCRYPT_VERSION)) {
            return std::string("the installed libgcrypt is older than version ") + GCRYPT_VERSION;
        }
        return {};
    }
    if (!gcry_check_version(GCRYPT_VERSION)) {
        return std::string("the installed libgcrypt is older than version ") + GCRYPT_VERSION;
    }
    // Key material lives in the secure (locked) pool where the system allows
    // locking memory. Where it does not, the pool still works unlocked; the
    // warning about that would only be noise on standard error. Every open
    // cipher or MAC handle takes a few KiB of the pool, so with many threads at
    // once it would run out: it grows by further (unlocked, still wiped on
    // free) pools instead of failing.
    gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
    gcry_control(GCRYCTL_INIT_SECMEM, kSecurePoolBytes, 0);
    gcry_control(GCRYCTL_AUTO_EXPAND_SECMEM, kSecurePoolBytes);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return {};
}

} // namespace

void EnsureGcrypt()
{
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] { failure = InitialiseOnce(); });
    if (!failure.empty()) {
        throw CryptoFailure(failure);
    }
}

gcry_error_t OpenCipher(gcry_cipher_hd_t* handle, int algorithm, int mode)
{
    gcry_error_t err = gcry_cipher_open(handle, algorithm, mode, GCRY_CIPHER_SECURE);
    if (OutOfSecureMemory(err)) {
        err = gcry_cipher_open(handle, algorithm, mode, 0);
    }
    return err;
}

gcry_error_t OpenMac(gcry_mac_hd_t* handle, int algorithm)
{
    gcry_error_t err = gcry_mac_open(handle, algorithm, GCRY_MAC_FLAG_SECURE, nullptr);
    if (OutOfSecureMemory(err)) {
        err = gcry_mac_open(handle, algorithm, 0, nullptr);
    }
    return err;
}

void ThrowIfFailed(gcry_error_t err, const char* what)
{
    if (err != 0) {
        throw CryptoFailure(std::string(what) + " failed: " + gcry_strerror(err));
    }
}

void Wipe(void* data, std::size_t size)
{
    if (data != nullptr && size > 0) {
        explicit_bzero(data, size);
    }
}

} // namespace mivo_sec::detail
