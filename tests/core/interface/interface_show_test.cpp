// The handle of a loaded show on the demo show: what it says of the show, its
// pages and bars, and its score package.

#include "InterfaceTestShow.h"

#include <kit/Path.h>
#include <mivo_core/Directories.h>
#include <mivo_security/CipherStream.h>
#include <mivo_security/ScorePackage.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace interface_test;

namespace {

// The memory the process holds now (resident set).
std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

class DemoShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = CopyDemoShow(temp);
        if (folder.empty()) {
            GTEST_SKIP() << "this build has no demo show";
        }
        player = MakePlayer(folder);
    }
    void TearDown() override
    {
        if (player) {
            player->Shutdown();
        }
    }

    TempFolder temp;
    std::string folder;
    std::unique_ptr<mivo::Bellwyn2Interface> player;
};

TEST_F(DemoShow, LoadsTheShowWithItsFirstSongAndNewestChangeLog)
{
    EXPECT_EQ(directories.GetShowDirectory(), folder);
    EXPECT_EQ(player->GetShowDirectory(), folder);
    EXPECT_EQ(player->GetCurrentSongNumber(), "1");
    EXPECT_EQ(player->GetChangelogFilename(), "Lantern Street-1.0.logdata");
    EXPECT_EQ(player->GetLogVersion(), "1.0");
    EXPECT_TRUE(player->IsStopped());
    EXPECT_FALSE(player->GetIsFaded());
}

TEST_F(DemoShow, SongNamesComeInTheOrderPeopleReadTheirNumbers)
{
    std::vector<std::string> numbers;
    for (const auto& [number, title] : player->GetSongNamesBySongNumber()) {
        numbers.push_back(number);
    }
    EXPECT_EQ(numbers, (std::vector<std::string> { "1", "2", "2A", "10" }));
    EXPECT_EQ(player->GetSongNamesBySongNumber().at("2A"), "Market Day (Reprise)");
}

TEST_F(DemoShow, LooksUpWhereAScorePageBegins)
{
    struct Case {
        unsigned int page;
        std::string song;
        unsigned int tick;
    };
    const std::vector<Case> cases {
        { 1, "1", 0 }, { 2, "1", 7680 }, { 4, "2", 6240 }, { 5, "2A", 0 }, { 11, "10", 23040 },
        { 12, "10", 23040 }, // past the last listed page: the nearest one below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        const auto [song, tick] = player->LookupPage(c.page);
        EXPECT_EQ(song, c.song);
        EXPECT_EQ(tick, c.tick);
    }
    EXPECT_THROW(player->LookupPage(0), std::out_of_range);
}

TEST_F(DemoShow, SeeksToABarByItsLabel)
{
    struct Case {
        std::string song;
        std::string bar;
        std::optional<unsigned int> tick; // empty: the song has no such bar
    };
    const std::vector<Case> cases {
        { "10", "12A", 23040 }, // the inserted bar
        { "10", "13", 24960 }, // counting runs on past it
        { "10", "1", 0 },
        { "2", "0", 0 }, // the pickup
        { "2", "5", 6240 }, // the first bar after the change to 4/4
        { "10", "99", std::nullopt },
        { "2", "12A", std::nullopt }, // another song's bar
        { "10", "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("song " + c.song + " bar \"" + c.bar + "\"");
        player->LoadSong(c.song);
        player->Seek(960);
        const bool found = player->SeekToBar(c.bar);
        EXPECT_EQ(found, c.tick.has_value());
        EXPECT_EQ(player->GetTickIndex(), c.tick.value_or(960));
        if (found) {
            EXPECT_EQ(player->GetBarString(player->GetTickIndex()), c.bar);
        }
    }
}

// Only a song with a click track ("Click" on channel 10) clicks; the click tool
// asks before an edit is made. Every song of the demo show has one.
TEST_F(DemoShow, SaysEverySongHasAClickTrack)
{
    for (const std::string song : { "1", "2", "2A", "10", "" }) {
        SCOPED_TRACE("song \"" + song + "\"");
        EXPECT_TRUE(player->HasClickTrack(song));
    }
    EXPECT_THROW(player->HasClickTrack("3"), std::out_of_range);
}

// A show whose songs have no click track (the small show: one piano track).
TEST(ClickTrackQuery, SaysASongWithoutAClickTrackHasNone)
{
    TempFolder temp;
    auto player = MakePlayer(WriteSmallShow(temp));
    for (const std::string song : { "1", "2", "" }) {
        SCOPED_TRACE("song \"" + song + "\"");
        EXPECT_FALSE(player->HasClickTrack(song));
    }
    player->Shutdown();
}

TEST_F(DemoShow, FindsTheShowsSpellingOfASongNumber)
{
    EXPECT_EQ(player->GetActualSongNumber("2A"), "2A");
    EXPECT_EQ(player->GetActualSongNumber(" 2a "), "2A");
    EXPECT_EQ(player->GetActualSongNumber("010"), "10");
    EXPECT_TRUE(player->SongExists("02A"));
    EXPECT_FALSE(player->SongExists("3"));
    EXPECT_FALSE(player->SongExists(""));
    EXPECT_THROW(player->GetActualSongNumber("2B"), std::out_of_range);
    EXPECT_THROW(player->LoadSong("2B"), std::out_of_range);
    EXPECT_EQ(player->GetCurrentSongNumber(), "1");
}

TEST_F(DemoShow, ScorePackageIsOneStreamThatDeciphersToTheTarOfPages)
{
    mivo_sec::CipherStream* first = player->GetScoreTar();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(player->GetScoreTar(), first);
    ASSERT_TRUE(first->IsValid()) << first->ErrorMessage();
    std::istream& in = first->GetStream();
    in.seekg(0);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 16 header bytes, then a tar whose first header carries the "ustar" magic.
    ASSERT_GT(content.size(), 16u + 512u);
    EXPECT_EQ(content.substr(16 + 257, 5), "ustar");
}

// The program reads the pages through a stream of its own: loading a show does
// not decipher the package for the show's whole life as well.
TEST(ScorePackageStream, IsNotHeldBeforeItIsAskedFor)
{
    TempFolder temp;
    const std::string folder = CopyDemoShow(temp);
    if (folder.empty()) {
        GTEST_SKIP() << "this build has no demo show";
    }
    constexpr std::size_t kPackageBytes = std::size_t { 32 } << 20;
    {
        std::vector<unsigned char> plain(kPackageBytes, 0x5a);
        mivo_sec::WriteScorePackage(kit::path::Join(folder, "LanternStreet.score"), plain,
            mivo_sec::ReadKeyFile(kit::path::Join(folder, mivo_sec::kKeyFileName)));
    }
    const std::size_t before = ResidentBytes();
    auto player = MakePlayer(folder);
    EXPECT_LT(ResidentBytes(), before + kPackageBytes / 2);

    mivo_sec::CipherStream* stream = player->GetScoreTar();
    ASSERT_TRUE(stream->IsValid()) << stream->ErrorMessage();
    EXPECT_EQ(player->GetScoreTar(), stream);
    std::istream& in = stream->GetStream();
    in.seekg(0, std::ios::end);
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), kPackageBytes);
    player->Shutdown();
}

} // namespace
