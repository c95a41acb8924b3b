/*
 * Tests TwoFishCipherStream together with the package writer. Content of many sizes comes back
 * unchanged, the stream can be skipped into and rewound, and the key can come from show.key beside
 * the package. The file on disk is enciphered with a new nonce each write, and every damaged file,
 * wrong key or unusable key file is refused. The size checks show the layout: a 16-byte header,
 * ciphertext as long as the content, and a 32-byte tag. ExpectRefused checks each refusal: an
 * invalid stream at end of file, and one stderr line that equals the error message and names the
 * file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "PackageFixture.h"
#include "mivo_security/ScorePackage.h"
#include "mivo_security/TwoFishCipherStream.h"

using mivo_sec::TwoFishCipherStream;
using namespace mivo_sec_test;

namespace {

// The header is an 8-byte fixed prefix followed by an 8-byte nonce, as the checks on bytes 0 to 16
// below show.
constexpr std::size_t kFileHeader = 16;
constexpr std::size_t kTag = 32;

// Opens `path` with `key` and expects it refused: invalid, empty stream and
// exactly one line on standard error that names the file.
void ExpectRefused(const std::string& path, const std::vector<unsigned char>& key, const std::string& what)
{
    // Capturing stderr around construction alone ties the report to the opening of the package.
    testing::internal::CaptureStderr();
    TwoFishCipherStream cipher(path, key, {});
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(cipher.IsValid()) << what;
    EXPECT_EQ(cipher.GetStream().get(), std::char_traits<char>::eof()) << what;
    EXPECT_FALSE(cipher.ErrorMessage().empty()) << what;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << ": " << err;
    EXPECT_EQ(err, cipher.ErrorMessage() + "\n") << what;
    // Only the file name is searched for, so the report may carry the path in any form around it.
    EXPECT_NE(err.find(std::filesystem::path(path).filename().string()), std::string::npos)
        << what << ": " << err;
}

class CipherStreamTest : public testing::Test {
protected:
    TempFolder folder;
    // Members are built in order, so the folder exists before path is made inside it, and each
    // test gets a new key and folder.
    std::vector<unsigned char> key = mivo_sec::GenerateKey();
    std::string path = folder.File("demo.score");
};

TEST_F(CipherStreamTest, PlainContentComesBackUnchangedForEverySize)
{
    // Sizes around the 16-byte cipher block, one larger than a typical read
    // buffer, and one across the pieces the file is read and deciphered in.
    for (std::size_t size : { 0u, 1u, 15u, 16u, 17u, 1000u, 65536u + 7u, (9u << 20) + 3u }) {
        // Using the size as seed gives each size its own content.
        auto plain = SomeBytes(size, static_cast<unsigned>(size));
        mivo_sec::WriteScorePackage(path, plain, key);

        testing::internal::CaptureStderr();
        TwoFishCipherStream cipher(path, key, {});
        // A valid package opens without writing anything to stderr.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << size;
        ASSERT_TRUE(cipher.IsValid()) << size << ": " << cipher.ErrorMessage();
        EXPECT_EQ(cipher.ErrorMessage(), "");
        EXPECT_EQ(Drain(cipher), plain) << size;
    }
}

TEST_F(CipherStreamTest, ScoreReaderCanSkipTheContentHeaderAndReadTheRest)
{
    // The content itself starts with 16 bytes of its own that readers skip.
    auto plain = SomeBytes(16 + 300, 7);
    mivo_sec::WriteScorePackage(path, plain, key);
    TwoFishCipherStream cipher(path, key, {});
    ASSERT_TRUE(cipher.IsValid());

    std::istream& in = cipher.GetStream();
    in.ignore(16);
    std::vector<char> rest { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    ASSERT_EQ(rest.size(), 300u);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), plain.begin() + 16,
        [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));

    // The same stream object every time; rewinding reads it again.
    EXPECT_EQ(&cipher.GetStream(), &in);
    in.clear();
    // Rewinding to 0 returns to the start of the content, so the whole content, header bytes
    // included, is read again.
    in.seekg(0);
    EXPECT_EQ(Drain(cipher), plain);
}

TEST_F(CipherStreamTest, KeyIsReadFromTheKeyFileBesideThePackage)
{
    auto plain = SomeBytes(500);
    mivo_sec::WriteScorePackage(path, plain, key);
    // The one-argument constructor below is given no key and must find show.key in the package's
    // folder.
    mivo_sec::WriteKeyFile(folder.File("show.key"), key);

    TwoFishCipherStream cipher(path);
    ASSERT_TRUE(cipher.IsValid()) << cipher.ErrorMessage();
    EXPECT_EQ(Drain(cipher), plain);
}

TEST_F(CipherStreamTest, PackageIsEncipheredAndEveryWriteUsesANewNonce)
{
    // A content that would be easy to spot if it were stored in clear.
    std::vector<unsigned char> plain(4096, 'A');
    mivo_sec::WriteScorePackage(path, plain, key);
    auto first = ReadBytes(path);
    mivo_sec::WriteScorePackage(path, plain, key);
    auto second = ReadBytes(path);

    // 16 + 4096 + 32 = 4144 bytes: the ciphertext has exactly the content's length.
    ASSERT_EQ(first.size(), kFileHeader + plain.size() + kTag);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 8), std::string("MVSC\x01\0\0\0", 8));
    std::vector<unsigned char> run(32, 'A');
    // No run of 32 'A' bytes in the file means the content is not stored as it is.
    EXPECT_EQ(std::search(first.begin(), first.end(), run.begin(), run.end()), first.end());
    // Same key and content, yet different ciphertext: a repeated nonce would
    // expose the XOR of two contents.
    EXPECT_NE(std::vector<unsigned char>(first.begin() + 8, first.begin() + 16),
        std::vector<unsigned char>(second.begin() + 8, second.begin() + 16));
    EXPECT_NE(first, second);

    TwoFishCipherStream cipher(path, key, {});
    EXPECT_EQ(Drain(cipher), plain);
}

TEST_F(CipherStreamTest, EveryFlippedBitInHeaderBodyOrTagIsDetected)
{
    auto plain = SomeBytes(40);
    mivo_sec::WriteScorePackage(path, plain, key);
    const auto good = ReadBytes(path);
    ASSERT_EQ(good.size(), kFileHeader + plain.size() + kTag);

    // For the 40-byte content that is 88 bytes, each checked with its lowest and highest bit
    // flipped: 176 refusals.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (int mask : { 0x01, 0x80 }) {
            auto bad = good;
            bad[i] ^= static_cast<unsigned char>(mask);
            WriteBytes(path, bad);
            ExpectRefused(path, key, "byte " + std::to_string(i) + " mask " + std::to_string(mask));
        }
    }
}

TEST_F(CipherStreamTest, WrongOrMalformedKeyIsDetected)
{
    mivo_sec::WriteScorePackage(path, SomeBytes(100), key);

    auto nearlyRight = key;
    // Flips the lowest bit of the key's last byte.
    nearlyRight[31] ^= 0x01;
    ExpectRefused(path, mivo_sec::GenerateKey(), "another key");
    ExpectRefused(path, nearlyRight, "one bit off");
    // Keys of wrong length are refused as an invalid stream, not thrown from the constructor.
    ExpectRefused(path, {}, "empty key");
    ExpectRefused(path, std::vector<unsigned char>(key.begin(), key.begin() + 16), "half a key");
    auto longer = key;
    longer.push_back(0);
    ExpectRefused(path, longer, "key with a byte more");
}

TEST_F(CipherStreamTest, MissingTruncatedOrExtendedFilesAreDetected)
{
    ExpectRefused(path, key, "missing file");
    // The trailing slash makes the path name the folder itself.
    ExpectRefused(folder.Path().string() + "/", key, "a folder");

    mivo_sec::WriteScorePackage(path, SomeBytes(100), key);
    const auto good = ReadBytes(path);
    // For the 148-byte package: empty, one short of the header, header only, one short of header
    // plus tag, header plus tag with no body, and one byte short of whole.
    for (std::size_t length : { std::size_t(0), std::size_t(15), std::size_t(16), std::size_t(47),
             std::size_t(48), good.size() - 1 }) {
        WriteBytes(path, std::vector<unsigned char>(good.begin(), good.begin() + length));
        ExpectRefused(path, key, "truncated to " + std::to_string(length));
    }
    auto extended = good;
    extended.push_back(0);
    WriteBytes(path, extended);
    ExpectRefused(path, key, "one byte appended");
}

TEST_F(CipherStreamTest, MissingOrShortKeyFileIsDetected)
{
    mivo_sec::WriteScorePackage(path, SomeBytes(100), key);

    testing::internal::CaptureStderr();
    // With no show.key beside the package, the single report line must name that file.
    TwoFishCipherStream noKeyFile(path);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(noKeyFile.IsValid());
    EXPECT_NE(err.find("show.key"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    // A key file of 10 bytes instead of a full key must also refuse the package.
    WriteBytes(folder.File("show.key"), std::vector<unsigned char>(key.begin(), key.begin() + 10));
    testing::internal::CaptureStderr();
    TwoFishCipherStream shortKeyFile(path);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shortKeyFile.IsValid());
    EXPECT_EQ(shortKeyFile.GetStream().get(), std::char_traits<char>::eof());
}

TEST_F(CipherStreamTest, OversizedFileIsRefusedWithoutBeingRead)
{
    // A sparse file just past the largest accepted package costs no disk space.
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // One byte beyond header, largest content and tag; ftruncate makes the file sparse.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kFileHeader + mivo_sec::kMaxPlainBytes + kTag + 1)), 0);
    ::close(fd);

    ExpectRefused(path, key, "oversized file");
}

TEST_F(CipherStreamTest, ReportStaysOneLineWhenTheFileNameHoldsALineBreak)
{
    // The file is never created, so it is refused as missing; the report shows the line break as
    // '?'.
    std::string odd = folder.File("act\none.score");
    testing::internal::CaptureStderr();
    TwoFishCipherStream cipher(odd, key, {});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(cipher.IsValid());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("act?one.score"), std::string::npos) << err;
}

} // namespace
