/*
 * Checks the written package byte by byte with libgcrypt called directly rather than the library's
 * reader. A cipher key and a tag key are each derived as HMAC-SHA256 of the master key over a text
 * label. The tag is HMAC-SHA256 with the tag key over the header and ciphertext, and the body is
 * Twofish in CTR mode with the 8-byte nonce from the header as the counter's first half.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <gcrypt.h>

#include "PackageFixture.h"
#include "mivo_security/ScorePackage.h"

using namespace mivo_sec_test;

namespace {

using Bytes = std::vector<unsigned char>;

// Uses EXPECT rather than ASSERT because ASSERT cannot appear in a function that returns a value;
// the result is the 32-byte SHA-256 MAC.
Bytes Hmac(const Bytes& key, const void* data, std::size_t size)
{
    gcry_mac_hd_t h = nullptr;
    EXPECT_EQ(gcry_mac_open(&h, GCRY_MAC_HMAC_SHA256, 0, nullptr), 0u);
    EXPECT_EQ(gcry_mac_setkey(h, key.data(), key.size()), 0u);
    EXPECT_EQ(gcry_mac_write(h, data, size), 0u);
    Bytes out(32);
    std::size_t outSize = out.size();
    EXPECT_EQ(gcry_mac_read(h, out.data(), &outSize), 0u);
    gcry_mac_close(h);
    return out;
}

Bytes Label(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// Deciphers a package following the layout in the library's README, step by
// step, without the library's reader.
TEST(ScorePackageFormat, WriterOutputFollowsTheDocumentedLayout)
{
    // The library initialises libgcrypt; generating a key makes sure it has.
    auto key = mivo_sec::GenerateKey();
    TempFolder folder;
    std::string path = folder.File("demo.score");
    // 83 bytes: five whole 16-byte blocks and three more, so the last counter block is used only
    // in part.
    auto plain = SomeBytes(16 * 5 + 3);
    mivo_sec::WriteScorePackage(path, plain, key);
    auto file = ReadBytes(path);
    ASSERT_EQ(file.size(), 16 + plain.size() + 32);

    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes { 'M', 'V', 'S', 'C', 1, 0, 0, 0 }));
    Bytes nonce(file.begin() + 8, file.begin() + 16);

    auto cipherLabel = Label("mivo_sec score v1 cipher");
    auto tagLabel = Label("mivo_sec score v1 tag");
    Bytes cipherKey = Hmac(key, cipherLabel.data(), cipherLabel.size());
    Bytes tagKey = Hmac(key, tagLabel.data(), tagLabel.size());

    // The tag covers the first 16 + 83 = 99 bytes, header and ciphertext, and not the tag itself.
    Bytes tag = Hmac(tagKey, file.data(), 16 + plain.size());
    EXPECT_EQ(Bytes(file.end() - 32, file.end()), tag);

    gcry_cipher_hd_t h = nullptr;
    // Flag 0: this handle does not use libgcrypt's secure memory.
    ASSERT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_CTR, 0), 0u);
    ASSERT_EQ(gcry_cipher_setkey(h, cipherKey.data(), cipherKey.size()), 0u);
    // The counter block is the nonce in its first eight bytes and zero in the last eight.
    unsigned char counter[16] = {};
    std::memcpy(counter, nonce.data(), 8);
    ASSERT_EQ(gcry_cipher_setctr(h, counter, sizeof counter), 0u);
    Bytes body(file.begin() + 16, file.end() - 32);
    ASSERT_EQ(gcry_cipher_decrypt(h, body.data(), body.size(), nullptr, 0), 0u);
    gcry_cipher_close(h);
    EXPECT_EQ(body, plain);
}

} // namespace
