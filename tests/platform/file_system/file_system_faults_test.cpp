// Saving and reading where the file system is not the one we develop on: no
// locks to be had (NFS without its lock daemon), a disk that fails a read. The
// faults come from FileSystemFaults.cpp, preloaded into this program.
#include "FileSystemFaults.h"

#include <gtest/gtest.h>

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/WholeFile.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/ChangeLogHeader.h>
#include <mivo_core/CL/ChangeLogVersionError.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileSystemFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs_faults::Loaded()) {
            GTEST_SKIP() << "the file system fault library is not preloaded (LD_PRELOAD)";
        }
        folder = fs::temp_directory_path()
            / ("mivo_fs_faults_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (fs_faults::Loaded()) {
            fs_faults::FailFlock(0);
            fs_faults::FailReadsOf("");
        }
        fs::remove_all(folder);
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            names.push_back(fs::relative(entry.path(), folder).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every answer of a file system without locks: each save is made, whole, and
// leaves no temporary file; EINTR is asked again.
TEST_F(FileSystemFaultsTest, SavesWhereFlockGivesNoLocks)
{
    for (const int error : { ENOLCK, EOPNOTSUPP, ENOSYS, EINTR }) {
        SCOPED_TRACE(error);
        fs_faults::FailFlock(error);
        const unsigned long refusedBefore = fs_faults::FlocksRefused();
        const fs::path path = folder / "mixersettings";
        kit::WriteFileAtomically(path.string(), "first");
        kit::WriteFileAtomically(path.string(), "second");
        EXPECT_EQ(Read(path), "second");
        EXPECT_EQ(Names(), std::vector<std::string> { "mixersettings" });
        EXPECT_GT(fs_faults::FlocksRefused(), refusedBefore) << "flock was never asked";
    }
}

// Without locks a save under way cannot be told from a killed one's leftover:
// only leftovers untouched for an hour go.
TEST_F(FileSystemFaultsTest, WithoutLocksOnlyLeftoversUntouchedForAnHourGo)
{
    Write(folder / ".mixersettings.tmp-Old001", "killed long ago");
    Write(folder / ".Show-1.2.logdata.tmp-Old002", "killed long ago");
    Write(folder / ".Show-1.3.logdata.tmp-New001", "perhaps being written");
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(61);
    fs::last_write_time(folder / ".mixersettings.tmp-Old001", longAgo);
    fs::last_write_time(folder / ".Show-1.2.logdata.tmp-Old002", longAgo);
    fs_faults::FailFlock(ENOLCK);
    kit::RemoveStaleTemporaryFilesIn(folder.string());
    EXPECT_EQ(Names(), std::vector<std::string> { ".Show-1.3.logdata.tmp-New001" });
}

// A disk that fails a read of an intact changelog past its first piece: the
// load says the file could not be read and why, and never calls it damaged;
// the version list's check says the same.
TEST_F(FileSystemFaultsTest, AChangelogWhoseReadFailsIsUnreadableNotDamaged)
{
    const fs::path path = folder / "Show-1.4.logdata";
    Write(path,
        R"({"dataVersion": 1, "version": {"major": 1, "minor": 4}, "modified": 5, "songs": [], "notes": ")"
            + std::string(100'000, 'n') + "\"}\n");
    ASSERT_NO_THROW((CL::ChangeLog(path.string(), {})));

    fs_faults::FailReadsOf("Show-1.4.logdata");
    const auto failure = [](const auto& read) -> std::string {
        try {
            read();
        } catch (const CL::ChangeLogVersionError& e) {
            return std::string("damaged: ") + e.what();
        } catch (const kit::IoError& e) {
            return e.what();
        }
        return "read";
    };
    const std::string expected
        = "The changelog file \"Show-1.4.logdata\" could not be read: Input/output error.";
    EXPECT_EQ(failure([&] { CL::ChangeLog(path.string(), {}); }), expected);
    EXPECT_EQ(failure([&] { CL::ChangeLogHeaderReader::CheckFile(path.string(), [] { return false; }); }),
        expected);
    // The header lies in the first piece, which reads.
    EXPECT_EQ(CL::ChangeLogHeaderReader::ReadFile(path.string()).version, cmn::MIVOVersion(1, 4));
}

// A file the disk fails to read, at its start or past its first piece: the
// reader hears the system's reason and gets no part of it as if it were the
// whole file.
TEST_F(FileSystemFaultsTest, AWholeFileWhoseReadFailsIsNeverHandedOnCutShort)
{
    const fs::path path = folder / "show.json";
    Write(path, std::string(100'000, 's'));
    for (const long long readable : { 0LL, 64LL * 1024 }) {
        SCOPED_TRACE(readable);
        fs_faults::FailReadsOf("show.json", readable);
        try {
            kit::ReadWholeFile(path.string(), 1 << 20, "The show file");
            ADD_FAILURE() << "read";
        } catch (const kit::ReadError& e) {
            EXPECT_EQ(e.Error(), EIO);
            EXPECT_STREQ(e.what(), "The show file could not be read: Input/output error.");
        }
    }
    fs_faults::FailReadsOf("");
    EXPECT_EQ(kit::ReadWholeFile(path.string(), 1 << 20, "The show file").size(), 100'000u);
}

// The demo show generator writes its show where no locks are to be had, under
// the umask 077: every file is there, readable by its owner only, and no
// temporary file is left.
TEST_F(FileSystemFaultsTest, TheDemoShowIsWrittenWithoutLocksAndUnderTheUmask)
{
#ifndef MIVO_MAKE_DEMO_SHOW
    GTEST_SKIP() << "no demo show generator in this build";
#else
    const fs::path show = folder / "show";
    const fs::path refusals = folder / "refusals";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::umask(077);
        ::setenv("MIVO_FS_FAULT_FLOCK", "ENOLCK", 1);
        ::setenv("MIVO_FS_FAULT_COUNT_FILE", refusals.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(MIVO_MAKE_DEMO_SHOW, MIVO_MAKE_DEMO_SHOW, show.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the generator failed: " << status;
    EXPECT_GT(fs::file_size(refusals), 0u) << "flock was never refused";

    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(show)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "left behind: " << entry.path();
        struct stat info { };
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u)
            << entry.path() << " has mode " << std::oct << (info.st_mode & 0777);
        if (entry.is_regular_file()) {
            files.push_back(name);
        }
    }
    EXPECT_GE(files.size(), 6u); // show.json, a song, the score, its key, the artwork, the changelog
    EXPECT_NO_THROW(mivo_midi::ShowDataReader::Read(show.string()));
#endif
}

} // namespace
