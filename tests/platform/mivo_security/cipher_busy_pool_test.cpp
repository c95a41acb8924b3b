#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gcrypt.h>

#include "PackageFixture.h"
#include "mivo_security/ScorePackage.h"
#include "mivo_security/TwoFishCipherStream.h"

using namespace mivo_sec_test;

namespace {

// Secure cipher handles held open, as other threads of the program would hold
// theirs while a package is written and read.
class HeldHandles {
public:
    explicit HeldHandles(int count)
    {
        for (int i = 0; i < count; ++i) {
            gcry_cipher_hd_t h = nullptr;
            if (gcry_cipher_open(&h, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_CTR, GCRY_CIPHER_SECURE) != 0) {
                break;
            }
            handles_.push_back(h);
        }
    }
    HeldHandles(const HeldHandles&) = delete;
    HeldHandles& operator=(const HeldHandles&) = delete;
    ~HeldHandles()
    {
        for (auto h : handles_) {
            gcry_cipher_close(h);
        }
    }

private:
    std::vector<gcry_cipher_hd_t> handles_;
};

#ifdef MIVO_TEST_FOREIGN_INIT
// Another library of the process sets libgcrypt up first, with the smallest
// secure pool and no room to grow; our cipher must still work.
const bool kForeignInit = [] {
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
    gcry_control(GCRYCTL_INIT_SECMEM, 16384, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
}();
#endif

// The secure pool is used up by handles held elsewhere (many threads each
// with a cipher open): writing and reading a package still works.
TEST(CipherBusyPool, PackageRoundTripsWhileManySecureHandlesAreOpen)
{
    TempFolder folder;
    auto key = mivo_sec::GenerateKey(); // initialises libgcrypt, unless done already
    HeldHandles held(200);
    const std::string path = folder.File("song.score");
    const auto plain = SomeBytes(5000);
    ASSERT_NO_THROW(mivo_sec::WriteScorePackage(path, plain, key));
    mivo_sec::TwoFishCipherStream cipher(path, key, {});
    ASSERT_TRUE(cipher.IsValid()) << cipher.ErrorMessage();
    EXPECT_EQ(Drain(cipher), plain);
}

} // namespace
