/*
 * Tests key generation, key files and WriteScorePackage. Keys have kKeyBytes bytes and differ, and
 * a key file is written with mode 0600 over an older file. ReadKeyFile throws a runtime_error
 * naming what is wrong, and both writers throw on keys of the wrong length. Rewriting a package
 * replaces it whole, and a failed write throws with the path in the message. FolderNames lists a
 * folder's entries afterwards, so the tests can require that no temporary or partial file is left
 * next to the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "PackageFixture.h"
#include "mivo_security/ScorePackage.h"
#include "mivo_security/TwoFishCipherStream.h"

using namespace mivo_sec_test;

namespace {

mode_t Permissions(const std::string& path)
{
    struct stat st { };
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type.
    return st.st_mode & 07777;
}

// The message of the std::runtime_error that `body` throws; fails the test when
// it throws nothing.
template <typename Body> std::string ThrownMessage(Body&& body)
{
    // Only runtime_error is caught; any other exception leaves the helper and fails the test.
    try {
        body();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // ADD_FAILURE does not stop the test, and the empty message then also fails each caller's find
    // check.
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(ScoreKey, GeneratedKeysAreFullLengthAndDiffer)
{
    auto a = mivo_sec::GenerateKey();
    auto b = mivo_sec::GenerateKey();
    EXPECT_EQ(a.size(), mivo_sec::kKeyBytes);
    EXPECT_EQ(b.size(), mivo_sec::kKeyBytes);
    EXPECT_NE(a, b);
}

TEST(ScoreKey, KeyFileRoundTripsAndIsReadableByItsOwnerOnly)
{
    TempFolder folder;
    std::string path = folder.File("show.key");
    // An older, world-readable file of the same name is replaced, mode included.
    WriteBytes(path, std::vector<unsigned char>(32, 0));
    // The mode is set explicitly so the old file is readable by others whatever the umask is.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

    auto key = mivo_sec::GenerateKey();
    mivo_sec::WriteKeyFile(path, key);
    // 0600 after overwriting a 0644 file shows the writer sets the mode and does not keep the old
    // one.
    EXPECT_EQ(Permissions(path), 0600u);
    EXPECT_EQ(mivo_sec::ReadKeyFile(path), key);
    // Only the key file remains, so the writer leaves no temporary file next to it.
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string> { "show.key" });
}

TEST(ScoreKey, UnusableKeyFilesThrowWithTheirName)
{
    TempFolder folder;
    struct Case {
        const char* what;
        // The size is the number of bytes written, or SIZE_MAX when no file is created.
        std::size_t size; // bytes written; SIZE_MAX for no file
    };
    const Case cases[] = {
        { "missing", SIZE_MAX },
        { "empty", 0 },
        { "one byte short", 31 },
        { "one byte long", 33 },
        { "text", 65 },
    };
    for (const auto& c : cases) {
        std::string path = folder.File(std::string(c.what) + ".key");
        if (c.size != SIZE_MAX) {
            WriteBytes(path, SomeBytes(c.size));
        }
        std::string message = ThrownMessage([&] { mivo_sec::ReadKeyFile(path); });
        // The message must contain the case's own word, for example "missing" or "empty".
        EXPECT_NE(message.find(c.what), std::string::npos) << c.what << ": " << message;
    }
    // A folder given as the key file path must be reported as not a plain file.
    std::string message = ThrownMessage([&] { mivo_sec::ReadKeyFile(folder.Path().string()); });
    EXPECT_NE(message.find("not a plain file"), std::string::npos) << message;
}

TEST(ScoreKey, KeysOfTheWrongLengthAreNotWritten)
{
    TempFolder folder;
    std::string keyPath = folder.File("show.key");
    std::string scorePath = folder.File("demo.score");
    for (std::size_t size : { 0u, 16u, 31u, 33u }) {
        std::vector<unsigned char> key(size, 1);
        // Only the throw is required here; the message is not checked.
        ThrownMessage([&] { mivo_sec::WriteKeyFile(keyPath, key); });
        std::string message
            = ThrownMessage([&] { mivo_sec::WriteScorePackage(scorePath, SomeBytes(10), key); });
        EXPECT_NE(message.find("demo.score"), std::string::npos) << message;
    }
    // Neither writer left any file for any of the four lengths.
    EXPECT_TRUE(FolderNames(folder.Path()).empty());
}

TEST(ScorePackageWriter, ReplacesAnExistingPackageWhole)
{
    TempFolder folder;
    std::string path = folder.File("demo.score");
    auto oldKey = mivo_sec::GenerateKey();
    auto newKey = mivo_sec::GenerateKey();
    mivo_sec::WriteScorePackage(path, SomeBytes(5000, 1), oldKey);
    // The second, smaller package under a new key must replace the first whole: reading gives
    // exactly the 100 new bytes.
    mivo_sec::WriteScorePackage(path, SomeBytes(100, 2), newKey);

    mivo_sec::TwoFishCipherStream cipher(path, newKey, {});
    ASSERT_TRUE(cipher.IsValid()) << cipher.ErrorMessage();
    EXPECT_EQ(Drain(cipher), SomeBytes(100, 2));
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string> { "demo.score" });
}

TEST(ScorePackageWriter, FailedWriteThrowsAndLeavesNoTemporaryFileBehind)
{
    TempFolder folder;
    auto key = mivo_sec::GenerateKey();

    std::string message = ThrownMessage([&] {
        // The parent folder does not exist, so the write fails and the message must carry the
        // given path.
        mivo_sec::WriteScorePackage(folder.File("no such folder/demo.score"), { 1, 2 }, key);
    });
    EXPECT_NE(message.find("no such folder/demo.score"), std::string::npos) << message;

    // A folder where the package should go: the rename fails after the data
    // were written, so the temporary file must be cleaned up.
    std::filesystem::create_directory(folder.File("demo.score"));
    message
        = ThrownMessage([&] { mivo_sec::WriteScorePackage(folder.File("demo.score"), SomeBytes(100), key); });
    EXPECT_NE(message.find("demo.score"), std::string::npos) << message;
    // Only the folder remains, so no temporary file was left behind.
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string> { "demo.score" });
}

} // namespace
