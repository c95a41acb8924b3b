// Reading a file whole and copying a folder: what the user is told when the
// file or the disk is not as expected.
#include <gtest/gtest.h>

#include "SmallDisk.h"
#include "kit/Exceptions.h"
#include "kit/FolderCopy.h"
#include "kit/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class KitFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
            / ("mivo_kit_files_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each file as it is, and the sentence (and kind) a reader hears. A file that
// cannot be opened is a ReadError with the system's number; one that is no
// file, or too large, never is: it is no failed read.
TEST_F(KitFiles, ReadWholeFileTellsAFailedReadFromAFileOfNoUse)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::optional<std::string> content; // none: it throws
        const char* message;
        int readError; // -1: not a ReadError
    };
    const Case cases[] = {
        { "whole", [](const fs::path& p) { Write(p, "0123456789"); }, "0123456789", "", -1 },
        { "empty", [](const fs::path& p) { Write(p, ""); }, "", "", -1 },
        { "missing", [](const fs::path&) {}, std::nullopt,
            "The file could not be read: No such file or directory.", ENOENT },
        { "one byte too many", [](const fs::path& p) { Write(p, "0123456789A"); }, std::nullopt,
            "The file is 11 bytes long, more than the 10 bytes it may have.", -1 },
        { "a folder", [](const fs::path& p) { fs::create_directory(p); }, std::nullopt,
            "The file is not a regular file (it is a folder).", -1 },
        { "a FIFO, never waited on", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
            std::nullopt, "The file is not a regular file (it is a pipe, socket or device).", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        c.make(path);
        try {
            const std::string content = kit::ReadWholeFile(path.string(), 10, "The file");
            EXPECT_EQ(c.content, content);
        } catch (const kit::ReadError& e) {
            EXPECT_EQ(c.readError, e.Error());
            EXPECT_STREQ(e.what(), c.message);
        } catch (const kit::IoError& e) {
            EXPECT_EQ(c.readError, -1);
            EXPECT_FALSE(c.content.has_value());
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(KitFiles, CopyFolderCopiesEveryFileAndFolderWithItsMode)
{
    const fs::path from = folder / "from";
    fs::create_directories(from / "songs" / "deeper");
    Write(from / "show.json", "{}");
    Write(from / "songs" / "1.mid", std::string(300'000, 'm'));
    Write(from / "songs" / "deeper" / "empty", "");
    fs::permissions(from / "show.json", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path to = folder / "to";
    fs::create_directory(to);
    std::error_code error;
    kit::CopyFolder(from, to, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(Read(to / "show.json"), "{}");
    EXPECT_EQ(Read(to / "songs" / "1.mid"), std::string(300'000, 'm'));
    EXPECT_TRUE(fs::is_regular_file(to / "songs" / "deeper" / "empty"));
    EXPECT_EQ(fs::status(to / "show.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Nothing is copied over what is there.
    kit::CopyFolder(from, to, error);
    EXPECT_EQ(error, std::errc::file_exists);
}

// A disk that fills up while a file is copied: the reason is the disk's, not
// an input/output error.
TEST_F(KitFiles, CopyFolderOntoAFullDiskSaysNoSpaceIsLeft)
{
    const mivo::test::SmallDisk disk(256 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const fs::path from = folder / "from";
    fs::create_directories(from);
    Write(from / "small", "fits");
    Write(from / "large", std::string(1 << 20, 'x'));
    std::error_code error;
    kit::CopyFolder(from, disk.Folder() / "copy", error);
    EXPECT_EQ(error, std::errc::no_space_on_device) << error.message();
    EXPECT_EQ(error.message(), std::strerror(ENOSPC));
}

} // namespace
