#include "Gcrypt.h"

#include <cstring>
#include <mutex>
#include <string>

namespace mivo_sec::detail {

namespace {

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
    // warning about that would only be noise on standard error.
    gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
    gcry_control(GCRYCTL_INIT_SECMEM, 65536, 0);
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
