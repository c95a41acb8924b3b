// The one way every file the program writes is replaced: two writers of one
// file (two processes on one show folder, or two threads) never fail each other,
// and a reader only ever sees a whole file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/AtomicFile.h"
#include "kit/Exceptions.h"

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
            / ("mivo_atomic_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Everything in the folder but `except`.
    std::vector<std::string> Others(const std::string& except) const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() != except) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    fs::path folder;
};

// Each writer's content differs in length and bytes, so a mix of two shows.
std::string ContentOf(int writer)
{
    return std::string(1000 + static_cast<std::size_t>(writer) * 333, static_cast<char>('a' + writer));
}

constexpr int kSavesPerWriter = 300;

// The mixer of the window and that of a command-line player save one settings
// file of one show folder at the same time.
TEST_F(AtomicFileTest, TwoProcessesSavingOneFileNeverFailEachOther)
{
    const std::string path = (folder / "mixersettings").string();
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < kSavesPerWriter; ++i) {
                try {
                    kit::WriteFileAtomically(path, ContentOf(writer));
                } catch (const kit::IoError&) {
                    ++failures;
                }
            }
            ::_exit(failures > 100 ? 100 : failures);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves in one process";
    }
    const std::string final = Read("mixersettings");
    EXPECT_TRUE(final == ContentOf(0) || final == ContentOf(1)) << final.size();
    EXPECT_EQ(Others("mixersettings"), std::vector<std::string>()) << "temporary files left";
}

// The same within one process, where readers watch the file meanwhile: each
// read finds one writer's whole content.
TEST_F(AtomicFileTest, WritersOnManyThreadsNeverFailAndReadersSeeWholeFiles)
{
    const std::string path = (folder / "outputpathdevices.json").string();
    kit::WriteFileAtomically(path, ContentOf(0));
    std::atomic<int> failures { 0 };
    std::atomic<int> partial { 0 };
    std::atomic<bool> writing { true };
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&, writer] {
            for (int i = 0; i < kSavesPerWriter / 2; ++i) {
                try {
                    kit::WriteFileAtomically(path, ContentOf(writer));
                } catch (const kit::IoError&) {
                    ++failures;
                }
            }
        });
    }
    std::thread reader([&] {
        while (writing) {
            const std::string seen = Read("outputpathdevices.json");
            bool whole = false;
            for (int writer = 0; writer < 4; ++writer) {
                whole = whole || seen == ContentOf(writer);
            }
            partial += whole ? 0 : 1;
        }
    });
    for (std::thread& writer : writers) {
        writer.join();
    }
    writing = false;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(partial, 0);
    EXPECT_EQ(Others("outputpathdevices.json"), std::vector<std::string>());
}

// What the temporary file of a save of `path` is while its content is
// written: a save that hands `produce` its sink between two pieces.
struct stat WhileWritten(const std::string& path, mode_t mode, const std::string& madeFrom = {})
{
    const fs::path target(path);
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    struct stat during { };
    kit::WriteFileAtomically(
        path,
        [&](const kit::ContentSink& sink) {
            sink("{");
            for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path())) {
                if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                    EXPECT_EQ(::stat(entry.path().c_str(), &during), 0);
                }
            }
            sink("}");
        },
        mode, madeFrom);
    EXPECT_NE(during.st_ino, 0u) << "no temporary file was seen";
    return during;
}

// A new file gets what the user's umask leaves of the mode asked for; a
// replaced file keeps its mode (a team's shared 0660 stays 0660); a private
// file (0600, asked or made so by the user) is never more than its owner's,
// whatever it replaces, also while its content is written.
TEST_F(AtomicFileTest, ANewFileFollowsTheUmaskAReplacedOneKeepsItsMode)
{
    struct Case {
        const char* what;
        mode_t umask;
        mode_t asked;
        std::optional<mode_t> replaced;
        mode_t saved;
    };
    const Case cases[] = {
        { "new, umask 022", 022, 0666, {}, 0644 },
        { "new, umask 077", 077, 0666, {}, 0600 },
        { "new, umask 002", 002, 0666, {}, 0664 },
        { "a team's 0660, umask 077", 077, 0666, 0660, 0660 },
        { "a read-only 0444, umask 022", 022, 0666, 0444, 0444 },
        { "private, new, umask 000", 0, 0600, {}, 0600 },
        { "private over 0644", 022, 0600, 0644, 0600 },
        { "private over 0666, umask 000", 0, 0600, 0666, 0600 },
        { "made private by the user, umask 022", 022, 0666, 0600, 0600 },
        { "made private by the user, umask 000", 0, 0666, 0600, 0600 },
    };
    const std::string path = (folder / "credentials.json").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        if (c.replaced) {
            std::ofstream(path) << "old";
            ASSERT_EQ(::chmod(path.c_str(), *c.replaced), 0);
        }
        const mode_t before = ::umask(c.umask);
        const struct stat during = WhileWritten(path, c.asked);
        ::umask(before);
        EXPECT_EQ(during.st_mode & 0777 & ~c.saved, 0u)
            << "while written: " << std::oct << (during.st_mode & 0777);
        struct stat info { };
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.saved) << std::oct << (info.st_mode & 0777);
        EXPECT_EQ(Read("credentials.json"), "{}");
    }
}

// A team's shared file keeps its group, where the user may give it, from
// before its first byte is written.
TEST_F(AtomicFileTest, AReplacedFileKeepsItsGroup)
{
    gid_t other = 4242;
    if (::geteuid() != 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(static_cast<std::size_t>(
            std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        const auto found
            = std::find_if(groups.begin(), groups.end(), [](gid_t group) { return group != ::getegid(); });
        if (found == groups.end()) {
            GTEST_SKIP() << "the user has no second group to give a file";
        }
        other = *found;
    }
    const std::string path = (folder / "mixersettings").string();
    std::ofstream(path) << "old";
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), other), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const struct stat during = WhileWritten(path, 0666);
    EXPECT_EQ(during.st_gid, other);
    EXPECT_EQ(during.st_mode & 0777, 0640u) << std::oct << (during.st_mode & 0777);
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, other);

    // A new file made from it (the next version of a team's changelog) too.
    const std::string next = (folder / "mixersettings.next").string();
    const struct stat made = WhileWritten(next, 0666, path);
    EXPECT_EQ(made.st_gid, other);
    EXPECT_EQ(made.st_mode & 0777, 0640u) << std::oct << (made.st_mode & 0777);
    ASSERT_EQ(::stat(next.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, other);
}

// A new file made from another (a changelog's next version, made from the
// version in use) takes that file's mode as a replaced file keeps its own: a
// team's private 0600 version's next one is 0600 from its first byte, whatever
// the umask; a file already in its place keeps its own mode.
TEST_F(AtomicFileTest, ANewFileMadeFromAnotherTakesItsMode)
{
    struct Case {
        const char* what;
        mode_t umask;
        mode_t madeFrom;
        std::optional<mode_t> replaced;
        mode_t saved;
    };
    const Case cases[] = {
        { "private 0600, umask 022", 022, 0600, {}, 0600 },
        { "a team's 0660, umask 022", 022, 0660, {}, 0660 },
        { "0644, umask 077", 077, 0644, {}, 0644 },
        { "over a 0640 file in its place", 022, 0600, 0640, 0640 },
    };
    const std::string from = (folder / "Show-1.0.logdata").string();
    const std::string path = (folder / "Show-1.1.logdata").string();
    std::ofstream(from) << "{}";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(from.c_str(), c.madeFrom), 0);
        fs::remove(path);
        if (c.replaced) {
            std::ofstream(path) << "old";
            ASSERT_EQ(::chmod(path.c_str(), *c.replaced), 0);
        }
        const mode_t before = ::umask(c.umask);
        const struct stat during = WhileWritten(path, 0666, from);
        ::umask(before);
        EXPECT_EQ(during.st_mode & 0777 & ~c.saved, 0u)
            << "while written: " << std::oct << (during.st_mode & 0777);
        struct stat info { };
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.saved) << std::oct << (info.st_mode & 0777);
    }
}

// A name of all the 255 bytes a file name may have is saved: its temporary
// name keeps what fits of it (cut where a character begins), and the leftover
// of a killed save of it goes at its next save.
TEST_F(AtomicFileTest, ANameOfTheLongestLengthIsSaved)
{
    // "\xc3\xa9" (e acute) across the place where the temporary name is cut.
    const std::string name = std::string(242, 'a') + "\xc3\xa9" + std::string(6, 'b') + ".json";
    ASSERT_EQ(name.size(), 255u);
    kit::WriteFileAtomically((folder / name).string(), "first");
    EXPECT_EQ(Read(name), "first");
    EXPECT_EQ(Others(name), std::vector<std::string>());

    // A killed save's leftover: its name as this save makes them.
    const std::string leftover = "." + name.substr(0, 242) + ".tmp-Ab3dE9";
    ASSERT_LE(leftover.size(), 255u);
    std::ofstream(folder / leftover) << "half";
    ASSERT_TRUE(fs::exists(folder / leftover));
    kit::WriteFileAtomically((folder / name).string(), "second");
    EXPECT_EQ(Read(name), "second");
    EXPECT_EQ(Others(name), std::vector<std::string>());
}

// A save killed midway leaves its temporary file: the next save removes it. A
// link of such a name is not ours and is neither followed nor removed.
TEST_F(AtomicFileTest, AKilledSavesLeftoverGoesALinkOfItsNameStays)
{
    {
        std::ofstream(folder / ".mixersettings.tmp-Ab3dE9") << "half";
        std::ofstream(folder / "elsewhere") << "keep me";
    }
    fs::create_symlink(folder / "elsewhere", folder / ".mixersettings.tmp-Link01");
    kit::WriteFileAtomically((folder / "mixersettings").string(), "new");
    EXPECT_EQ(Read("mixersettings"), "new");
    EXPECT_EQ(Read("elsewhere"), "keep me");
    EXPECT_FALSE(fs::exists(folder / ".mixersettings.tmp-Ab3dE9"));
    EXPECT_TRUE(fs::is_symlink(folder / ".mixersettings.tmp-Link01"));
}

// What cannot be put in place leaves the old file and no temporary file, and
// the message names the file and its folder.
TEST_F(AtomicFileTest, AFailedReplaceLeavesTheFolderAsItWas)
{
    fs::create_directories(folder / "current_show.json" / "in the way");
    try {
        kit::WriteFileAtomically((folder / "current_show.json").string(), "{}");
        ADD_FAILURE() << "no exception";
    } catch (const kit::IoError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("\"current_show.json\""), std::string::npos) << text;
        EXPECT_NE(text.find(folder.string()), std::string::npos) << text;
    }
    EXPECT_EQ(Others("current_show.json"), std::vector<std::string>());
}

// Staged files change together: none is in place before its commit, and those
// never committed leave their place as it was and no temporary file.
TEST_F(AtomicFileTest, StagedFilesGoInPlaceOnlyWhenCommitted)
{
    std::ofstream(folder / "a") << "old a";
    {
        kit::StagedFile a((folder / "a").string(), [](const kit::ContentSink& sink) { sink("new a"); });
        kit::StagedFile b((folder / "b").string(), [](const kit::ContentSink& sink) { sink("new b"); });
        EXPECT_EQ(Read("a"), "old a");
        EXPECT_FALSE(fs::exists(folder / "b"));
        b.Commit();
        EXPECT_EQ(Read("b"), "new b");
    }
    EXPECT_EQ(Read("a"), "old a");
    EXPECT_EQ(Others("a"), std::vector<std::string> { "b" });
}

} // namespace
