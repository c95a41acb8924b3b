#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "PackageFixture.h"
#include "ScoreTarFixture.h"
#include "mivo_security/ScorePackage.h"
#include "mivo_security/ScorePages.h"
#include "mivo_security/TwoFishCipherStream.h"

using mivo_sec::ReadScorePages;
using mivo_sec::ScorePageLimits;

namespace {

struct Entry {
    std::string name;
    std::size_t size;
    char fill;
};

la_ssize_t Append(archive*, void* data, const void* buffer, size_t length)
{
    static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

// The plain content of a package: 16 header bytes, then a tar of the entries
// (each `size` bytes of `fill`), through the given libarchive filter. Large
// entries are written in pieces, so a test can build what would inflate to far
// more than it holds.
std::string Content(
    const std::vector<Entry>& entries, int (*filter)(archive*) = &archive_write_add_filter_none)
{
    std::string out(16, '\0');
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    archive_write_set_format_ustar(a.get());
    filter(a.get());
    archive_write_set_bytes_in_last_block(a.get(), 1);
    archive_write_open(a.get(), &out, nullptr, &Append, nullptr);
    const std::string piece(1 << 16, '\0');
    for (const Entry& e : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(
            archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.name.c_str());
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.size));
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        EXPECT_EQ(archive_write_header(a.get(), entry.get()), ARCHIVE_OK);
        const std::string filled(std::min(e.size, piece.size()), e.fill);
        for (std::size_t left = e.size; left > 0;) {
            const std::size_t n = std::min(left, filled.size());
            archive_write_data(a.get(), filled.data(), n);
            left -= n;
        }
    }
    archive_write_close(a.get());
    return out;
}

mivo_sec::ScorePages Read(const std::string& content, const ScorePageLimits& limits = {})
{
    std::istringstream in(content);
    return ReadScorePages(in, limits);
}

long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ScorePages, PagesComeInArchiveOrderWithoutOtherEntries)
{
    for (auto filter :
        { &archive_write_add_filter_none, &archive_write_add_filter_gzip, &archive_write_add_filter_bzip2,
            &archive_write_add_filter_xz, &archive_write_add_filter_zstd, &archive_write_add_filter_lz4 }) {
        const auto read = Read(Content(
            { { "2.png", 10, 'b' }, { "._2.png", 3, 'x' }, { "notes.txt", 4, 'x' }, { "1.png", 20, 'a' } },
            filter));
        EXPECT_EQ(read.error, "");
        EXPECT_TRUE(read.skipped.empty());
        ASSERT_EQ(read.pages.size(), 2u);
        EXPECT_EQ(read.pages[0].name, "2.png");
        EXPECT_EQ(read.pages[0].png, std::string(10, 'b'));
        EXPECT_EQ(read.pages[1].name, "1.png");
        EXPECT_EQ(read.pages[1].png, std::string(20, 'a'));
    }
}

// Past any bound, nothing is shown and one sentence says why.
TEST(ScorePages, PassingABoundGivesNoPagesAndOneError)
{
    const ScorePageLimits limits { 1000, 3, 2500, 8000 };
    struct Case {
        const char* what;
        std::string content;
        const char* error;
    };
    const Case cases[] = {
        { "large page", Content({ { "1.png", 10, 'a' }, { "2.png", 1001, 'b' } }),
            "\"2.png\" of the score package is larger" },
        { "large compressed page", Content({ { "1.png", 5000, 'a' } }, &archive_write_add_filter_xz),
            "is larger than" },
        { "many pages",
            Content({ { "1.png", 1, 'a' }, { "2.png", 1, 'a' }, { "3.png", 1, 'a' }, { "4.png", 1, 'a' } }),
            "more than 3 pages" },
        { "large total", Content({ { "1.png", 900, 'a' }, { "2.png", 900, 'a' }, { "3.png", 900, 'a' } }),
            "come to more than" },
        { "page streamed past its size",
            score_fixture::PlainContent(score_fixture::Gzip(
                score_fixture::SparseEntry("1.png", 100, 5000, "late") + std::string(1024, '\0'))),
            "\"1.png\" of the score package is larger" },
        { "unpacks past the bound before a page",
            score_fixture::PlainContent(
                score_fixture::ZerosThenEntries(20000, { score_fixture::File("1.png", "a") })),
            "unpacks to more than" },
        { "special header passed over past the bound",
            score_fixture::PlainContent(score_fixture::Gzip(score_fixture::Tar(
                { score_fixture::PaxGlobal(std::string(20000, '\0')), score_fixture::File("1.png", "a") }))),
            "unpacks to more than" },
        { "short", std::string(10, '\0'), "too short" },
        { "no archive", std::string(16, '\0') + std::string(700, 'x'), "holds no readable pages" },
    };
    for (const Case& c : cases) {
        const auto read = Read(c.content, limits);
        EXPECT_TRUE(read.pages.empty()) << c.what;
        EXPECT_NE(read.error.find(c.error), std::string::npos) << c.what << ": " << read.error;
    }
}

// A bzip2 tar of 120 KB holding 10 GiB of zeros before its one page is refused
// where the unpacking passes the bound, not unpacked whole.
TEST(ScorePages, ABombThatIsNoPageIsRefusedAtTheBound)
{
    const std::string tar
        = score_fixture::ZerosThenEntries(std::uint64_t { 10 } << 30, { score_fixture::File("1.png", "a") });
    ASSERT_LT(tar.size(), std::size_t { 256 } << 10);
    const auto read = Read(score_fixture::PlainContent(tar));
    EXPECT_TRUE(read.pages.empty());
    EXPECT_EQ(read.error, "The score package unpacks to more than 512 MiB.");
}

// Only regular files are pages: a link or a folder named like a page has no
// bytes of its own and would be a blank page.
TEST(ScorePages, LinksAndFoldersAreNoPages)
{
    using namespace score_fixture;
    const std::string tar = Tar({ File("1.png", "one"), Symlink("2.png", "1.png"), Hardlink("3.png", "1.png"),
        Folder("4.png"), File("5.png", "five") });
    const auto read = Read(score_fixture::PlainContent(tar));
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.pages.size(), 2u);
    EXPECT_EQ(read.pages[0].name, "1.png");
    EXPECT_EQ(read.pages[1].name, "5.png");
    ASSERT_EQ(read.skipped.size(), 3u);
    EXPECT_EQ(read.skipped[0], "The entry \"2.png\" of the score package is no file and is left out.");
}

// Programs named like the decompressors libarchive would run for lrzip, lzop
// and grzip, first on PATH while the object lives: each leaves a file when run.
class DecompressorTraps {
public:
    DecompressorTraps()
    {
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        for (const char* program : { "lrzip", "lzop", "grzip" }) {
            const std::string file = folder_.File(program);
            std::ofstream(file) << "#!/bin/sh\ntouch '" << folder_.File(std::string("ran-") + program)
                                << "'\ncat >/dev/null\n";
            std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        }
        ::setenv("PATH", (folder_.Path().string() + ":" + oldPath_).c_str(), 1);
    }
    DecompressorTraps(const DecompressorTraps&) = delete;
    DecompressorTraps& operator=(const DecompressorTraps&) = delete;
    ~DecompressorTraps() { ::setenv("PATH", oldPath_.c_str(), 1); }

    // The programs that were run.
    std::vector<std::string> Ran() const
    {
        std::vector<std::string> ran;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("ran-", 0) == 0) {
                ran.push_back(name.substr(4));
            }
        }
        return ran;
    }

private:
    mivo_sec_test::TempFolder folder_;
    std::string oldPath_;
};

// Content compressed with what libarchive unpacks only by running another
// program, or with a compression scores are not sent in, is refused with a
// sentence naming it; no program is run. The signatures are those libarchive's
// own detection takes, and a gzip layer around one changes nothing.
TEST(ScorePages, ForeignCompressionIsRefusedWithoutRunningAProgram)
{
    struct Case {
        std::string signature;
        const char* name;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        { "LRZI\0\x06"s, "lrzip" },
        { "\x89LZO\0\r\n\x1a\n\x10\x30\x20\xa0\x09\x40"s, "lzop" },
        { "GRZipII\0\x02\x04:)"s, "grzip" },
        { "LZIP\x01\x0c"s, "lzip" },
        { "\x1f\x9d\x90"s, "compress (.Z)" },
        { "\x5d\0\0\x80\0\xff\xff\xff\xff\xff\xff\xff\xff"s, "lzma" },
    };
    DecompressorTraps traps;
    for (const Case& c : cases) {
        const std::string body = c.signature + std::string(4096, '\0');
        for (const std::string& content :
            { score_fixture::PlainContent(body), score_fixture::PlainContent(score_fixture::Gzip(body)) }) {
            const auto read = Read(content);
            EXPECT_TRUE(read.pages.empty()) << c.name;
            EXPECT_EQ(read.error,
                std::string("The score package is compressed with ") + c.name
                    + ", which this program does not read.");
        }
    }
    EXPECT_EQ(traps.Ran(), std::vector<std::string> {});
}

// `tar` with its first header as an old (pre-POSIX) tar writes it: no ustar
// magic nor anything after it, and its checksum made again.
std::string OldTar(std::string tar)
{
    std::fill(tar.begin() + 257, tar.begin() + 512, '\0');
    std::fill(tar.begin() + 148, tar.begin() + 156, ' ');
    unsigned sum = 0;
    for (std::size_t i = 0; i < 512; ++i) {
        sum += static_cast<unsigned char>(tar[i]);
    }
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    tar.replace(148, 7, checksum, 7);
    return tar;
}

// A tar whose first entry is named like a signature is still a tar: the name
// stands in a tar header, where no compressed stream begins. The names are each
// signature up to its first NUL (where a name ends), and longer ones that
// libarchive's own detection takes. Under a compression, libarchive unpacks
// layer after layer and takes a tar that begins with the signature of one it
// unpacks itself for one more layer: those are read as plain tars only.
TEST(ScorePages, ATarNamedLikeASignatureIsRead)
{
    using namespace std::string_literals;
    struct Case {
        std::string name;
        bool compressedToo;
    };
    const Case cases[] = {
        { "LRZI"s, true },
        { "LRZI.png"s, true },
        { "LZIP\x01"s, true },
        { "LZIP.png"s, true },
        { "\x89LZO"s, true },
        { "GRZipII"s, true },
        { "\x1f\x9d\x90"s, true },
        { "\x1f\x8b"s, true },
        { "]page1.png"s, true },
        { "BZh91AY.png"s, true },
        { "BZh91AY&SY"s, false },
        { "\x1f\x8b\x08"s, false },
        { "\xfd"
          "7zXZ"s,
            false },
        { "\x28\xb5\x2f\xfd"s, false },
        { "\x04\x22\x4d\x18\x64\x40\xa7"s, false },
        { "\x02\x21\x4c\x18"s, false },
    };
    for (const Case& c : cases) {
        const std::string tar = score_fixture::Tar({ score_fixture::File(c.name, "not a page"),
            score_fixture::File("1.png", score_fixture::Png(1, 1)) });
        std::vector<std::pair<const char*, std::string>> contents
            = { { "plain", tar }, { "old tar", OldTar(tar) } };
        if (c.compressedToo) {
            contents.insert(contents.end(),
                { { "gzip", score_fixture::Gzip(tar) }, { "bzip2", score_fixture::Bzip2(tar) } });
        }
        for (const auto& [how, content] : contents) {
            const auto read = Read(score_fixture::PlainContent(content));
            EXPECT_EQ(read.error, "") << testing::PrintToString(c.name) << " " << how;
            const bool namedAsPage = c.name.size() > 4 && c.name.compare(c.name.size() - 4, 4, ".png") == 0;
            ASSERT_EQ(read.pages.size(), namedAsPage ? 2u : 1u)
                << testing::PrintToString(c.name) << " " << how;
            EXPECT_EQ(read.pages.back().name, "1.png");
        }
    }
}

// A reader told to stop ends with no pages, whatever it had read.
TEST(ScorePages, AStoppedReadingGivesNoPages)
{
    const std::atomic<bool> stop { true };
    std::istringstream in(Content({ { "1.png", 10, 'a' } }));
    const auto read = ReadScorePages(in, {}, &stop);
    EXPECT_TRUE(read.pages.empty());
    EXPECT_FALSE(read.error.empty());
}

// A page whose bytes break off is left out with one line; the pages before it
// stay.
TEST(ScorePages, ADamagedPageIsLeftOutWithOneLine)
{
    std::string content = Content({ { "1.png", 600, 'a' }, { "2.png", 3000, 'b' } });
    content.resize(16 + 512 + 1024 + 512 + 1000);
    const auto read = Read(content);
    ASSERT_EQ(read.pages.size(), 1u);
    EXPECT_EQ(read.pages[0].name, "1.png");
    ASSERT_EQ(read.skipped.size(), 1u);
    EXPECT_NE(read.skipped[0].find("\"2.png\" of the score package is damaged"), std::string::npos)
        << read.skipped[0];
    EXPECT_EQ(read.error, "Some pages of the score package cannot be read.");
}

// An entry that inflates to 300 MiB is stopped where it passes the page bound,
// not read whole.
TEST(ScorePages, AnInflatingEntryIsNotReadWhole)
{
    const std::string content
        = Content({ { "1.png", std::size_t { 300 } << 20, '\0' } }, &archive_write_add_filter_gzip);
    ASSERT_LT(content.size(), std::size_t { 1 } << 20);
    const long before = PeakKilobytes();
    const auto read = Read(content);
    EXPECT_TRUE(read.pages.empty());
    EXPECT_NE(read.error.find("is larger than"), std::string::npos) << read.error;
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
}

// A big file that is no package is refused on its header, before it is read.
TEST(ScorePages, ABigFileThatIsNoPackageIsRefusedUnread)
{
    mivo_sec_test::TempFolder folder;
    const std::string path = folder.File("zeros.score");
    {
        std::ofstream out(path, std::ios::binary);
    }
    std::filesystem::resize_file(path, mivo_sec::kMaxPlainBytes); // sparse: takes no disk
    const long before = PeakKilobytes();
    testing::internal::CaptureStderr();
    mivo_sec::TwoFishCipherStream cipher(path, mivo_sec::GenerateKey(), {});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(cipher.IsValid());
    EXPECT_NE(said.find("is not a score package"), std::string::npos) << said;
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
}

} // namespace
