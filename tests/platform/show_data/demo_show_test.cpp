// Loads the demo show that the build wrote (MIVO_DEMO_SHOW_DIR) back through the
// show reader.

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_security/TwoFishCipherStream.h>

#include <kit/Path.h>
#include <mivo_core/Keys/Keys.h>

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>

using namespace mivo_midi;

namespace {

// Reads the demo show folder on the first call and returns the same object afterwards, so every
// test here shares one read. If the read throws, the exception reaches that test and the next call
// tries again.
const ShowData& Demo()
{
    static const ShowData show = ShowDataReader::Read(MIVO_DEMO_SHOW_DIR);
    return show;
}

// Collapses the beat list into its bar labels in order, adding a label only when it differs from
// the previous beat's. For example, the beats of bars "1","1","1","1","2" give {"1","2"}. This
// relies on GetBarsBeats listing beats in tick order.
std::vector<std::string> Labels(const SongData& song)
{
    std::vector<std::string> labels;
    for (const TL::BarsBeats& beat : song.GetBarsBeats()) {
        if (labels.empty() || labels.back() != beat.bar_number()) {
            labels.push_back(beat.bar_number());
        }
    }
    return labels;
}

TEST(DemoShow, SongsComeInNumericOrder)
{
    // The expected order puts "2A" after "2" and "10" last, which plain text ordering ("1" < "10"
    // < "2") would not give.
    EXPECT_EQ(Demo().GetSongNumbers(), (std::vector<std::string> { "1", "2", "2A", "10" }));
    EXPECT_EQ(Demo().GetTicksPerQuarterNote(), 480);
    EXPECT_EQ(Demo().GetInfo().showName, "Lantern Street");
    EXPECT_EQ(Demo().GetSong("10").GetTitle(), "Lanterns Home (Finale)");
    EXPECT_TRUE(Demo().GetSong("2").GetAttaccaDefault());
    EXPECT_FALSE(Demo().GetSong("1").GetAttaccaDefault());
}

TEST(DemoShow, EverySongHasTheSameVoicesAndAClick)
{
    // Maps track id to name and default program for the five voices every song must carry. The
    // exact comparison below also means the click, id 5, must not appear among the voices.
    const std::map<unsigned short, std::pair<std::string, int>> expected { { 0, { "Piano/Conductor", 0 } },
        { 1, { "Bass", 33 } }, { 2, { "Drum Kit", 0 } }, { 3, { "Soprano", 52 } },
        { 4, { "Baritone", 53 } } };
    for (const auto& [number, song] : Demo().GetSongs()) {
        std::map<unsigned short, std::pair<std::string, int>> voices;
        for (const auto& [id, track] : song->GetVoiceData()) {
            voices[id] = { track->GetTrackName(), track->GetDefaultProgramChange() };
            const auto events = track->GetEvents();
            EXPECT_FALSE(events.empty()) << number << " " << id;
            // Each voice's events must be in non-decreasing tick order. A strict less-than lets
            // equal ticks pass, such as the program change and first note at tick 0.
            EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; }));
        }
        EXPECT_EQ(voices, expected) << number;
        EXPECT_EQ(song->GetVoiceData().at(2).GetMidiChannel(), VoiceTrack::kDrumChannel);
        ASSERT_NE(song->GetClickTrack(), nullptr) << number;
        EXPECT_EQ(song->GetClickTrack()->GetTrackId(), 5);
        EXPECT_EQ(song->GetClickTrack()->GetMidiChannel(), VoiceTrack::kDrumChannel);
    }
}

TEST(DemoShow, TempoMeterAndKeyMapsChangeWhereTheSongsSaySo)
{
    // "2": a pickup beat in 3/4, four bars, then 4/4.
    const TL::Timeline& market = Demo().GetSong("2").GetTimeline();
    ASSERT_EQ(market.GetMeters().size(), 2u);
    EXPECT_EQ(market.GetMeters()[0].numerator, 3);
    // At 480 ticks a quarter, the pickup takes 480 ticks and four 3/4 bars take 4 × 3 × 480 =
    // 5760, so 4/4 begins at tick 6240.
    EXPECT_EQ(market.GetMeters()[1].tick, 480u + 4 * 3 * 480u);
    EXPECT_EQ(market.GetMeters()[1].numerator, 4);
    EXPECT_EQ(Keys::keyNameFromSig(market.GetKeys().at(0).sharpsFlats, market.GetKeys().at(0).minor), "G");

    // "2A": D major, then E flat major after six bars.
    const TL::Timeline& reprise = Demo().GetSong("2A").GetTimeline();
    ASSERT_EQ(reprise.GetKeys().size(), 2u);
    EXPECT_EQ(Keys::keyNameFromSig(reprise.GetKeys()[0].sharpsFlats, 0), "D");
    // Six bars of 1920 ticks put the key change at tick 11520, the start of the seventh bar.
    EXPECT_EQ(reprise.GetKeys()[1].tick, 6 * 1920u);
    EXPECT_EQ(Keys::keyNameFromSig(reprise.GetKeys()[1].sharpsFlats, 0), "Eb");

    // "10": 132 then 96 beats a minute, B flat then C, from bar 9.
    const TL::Timeline& finale = Demo().GetSong("10").GetTimeline();
    ASSERT_EQ(finale.GetTempos().size(), 2u);
    EXPECT_NEAR(finale.GetTempos()[0].bpm(24), 132.0, 0.01);
    // Eight bars of 1920 ticks end at 15360, where bar 9 begins.
    EXPECT_EQ(finale.GetTempos()[1].tick, 8 * 1920u);
    EXPECT_NEAR(finale.GetTempos()[1].bpm(24), 96.0, 0.01);
    EXPECT_EQ(Keys::keyNameFromSig(finale.GetKeys().at(1).sharpsFlats, 0), "C");
    EXPECT_EQ(finale.GetMeters().size(), 1u);
}

TEST(DemoShow, BarsAndBeatsFollowTheMetersWithPickupAndInsertedBar)
{
    const SongData& market = Demo().GetSong("2");
    const auto& beats = market.GetBarsBeats();
    ASSERT_GE(beats.size(), 5u);
    EXPECT_EQ(beats[0].bar_number(), "0");
    // Bar "0" is a single beat counted as beat 3, so bar 1 begins at tick 480.
    EXPECT_EQ(beats[0].beat, 3); // the pickup is the last beat of a 3/4 bar
    EXPECT_EQ(beats[1].bar_number(), "1");
    EXPECT_EQ(beats[1].beat, 1);
    EXPECT_EQ(beats[1].tick, 480u);
    // One pickup beat, twelve beats in the 3/4 bars and sixteen in the 4/4 bars make 29 beats.
    EXPECT_EQ(beats.size(), 1u + 4 * 3 + 4 * 4);
    // 480 + 5760 + 7680 = 13920, the end of the last 4/4 bar.
    EXPECT_EQ(market.GetEndTick(), 480u + 4 * 1440 + 4 * 1920);
    // Tick 6240 opens the first 4/4 bar, which follows the four 3/4 bars and so is labelled "5".
    EXPECT_EQ(market.GetBarString(480u + 4 * 1440), "5");
    // 7690 lies 1450 ticks into bar 5. With beats of 480 ticks, that falls in beat 4 (ticks 1440
    // to 1919).
    EXPECT_EQ(market.GetBarBeatAt(480u + 4 * 1440 + 3 * 480 + 10).beat, 4);

    const SongData& finale = Demo().GetSong("10");
    EXPECT_EQ(Labels(finale),
        (std::vector<std::string> {
            "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "12A", "13", "14", "15" }));
    // "12A" is the thirteenth bar, so it begins after twelve bars of 1920 ticks, at 23040.
    EXPECT_EQ(finale.GetBarTick("12A"), 12 * 1920u);
    EXPECT_EQ(Labels(Demo().GetSong("1")).back(), "8");
}

TEST(DemoShow, PagesAreNumberedAcrossTheShowAndLookedUpBySong)
{
    // Page numbers continue from song to song in the order GetSongs yields them, starting at 1.
    unsigned expectedPage = 1;
    for (const auto& [number, song] : Demo().GetSongs()) {
        ASSERT_FALSE(song->GetScorePages().empty()) << number;
        EXPECT_EQ(song->GetScorePages().front().tick, 0u) << number;
        for (const ScorePage& page : song->GetScorePages()) {
            EXPECT_EQ(page.page, expectedPage++) << number;
            // LookupPage maps a show-wide page number back to its song number and the tick where
            // the page starts.
            EXPECT_EQ(Demo().LookupPage(page.page), std::make_pair(number, page.tick));
            // Every page after the first begins on a downbeat.
            if (page.tick != 0) {
                EXPECT_TRUE(song->GetBarBeatAt(page.tick).IsDownbeat());
                // GetBarBeatAt returns the beat that contains the tick, so matching its tick
                // requires the page to start exactly on that beat.
                EXPECT_EQ(song->GetBarBeatAt(page.tick).tick, page.tick);
            }
        }
    }
    // expectedPage ends one past the last page, which gives 11 pages, the same count as the images
    // checked in the score package below.
    EXPECT_EQ(expectedPage - 1, 11u);
}

TEST(DemoShow, ScorePackageOpensWithTheShowKeyAndHoldsEveryPage)
{
    const std::string folder = MIVO_DEMO_SHOW_DIR;
    EXPECT_TRUE(std::filesystem::exists(kit::path::Join(folder, "AlbumArtwork.jpg")));
    const auto keyPath = kit::path::Join(folder, Demo().GetInfo().keyFile);
    // The key file must be 32 bytes, and its permission bits must be exactly owner read and write,
    // with nothing for group or others.
    EXPECT_EQ(std::filesystem::file_size(keyPath), 32u);
    EXPECT_EQ(std::filesystem::status(keyPath).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    mivo_sec::TwoFishCipherStream stream(kit::path::Join(folder, Demo().GetInfo().scoreFile));
    std::istream& plain = stream.GetStream();
    // The stream yields the decrypted score, which is read whole into memory.
    const std::string content((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    // The plain text is a 16-byte header followed by a tar archive, so it must be longer than the
    // header alone.
    ASSERT_GT(content.size(), 16u);
    EXPECT_EQ(content.substr(0, 16), "MIVO-SCORE-V0001");

    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), &archive_read_free);
    archive_read_support_format_tar(reader.get());
    // Only the tar format is enabled, and the archive is read from memory starting just after the
    // header.
    ASSERT_EQ(archive_read_open_memory(reader.get(), content.data() + 16, content.size() - 16), ARCHIVE_OK);
    std::vector<std::string> names;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        names.emplace_back(archive_entry_pathname(entry));
        // Only the first eight bytes of each entry are read, enough to compare them with the PNG
        // file signature. libarchive skips the rest when it reads the next header.
        unsigned char signature[8] = {};
        ASSERT_EQ(archive_read_data(reader.get(), signature, sizeof signature), 8);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(signature), 8), "\x89PNG\r\n\x1a\n") << names.back();
    }
    // The names must run from pages/page_1.png to pages/page_11.png in archive order.
    ASSERT_EQ(names.size(), 11u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], "pages/page_" + std::to_string(i + 1) + ".png");
    }
}

} // namespace

namespace {

TEST(DemoShow, StartsWithAChangelogOfCommonEditsOnTheFirstSongsBars)
{
    const std::string path = kit::path::Join(MIVO_DEMO_SHOW_DIR, "Lantern Street-1.0.logdata");
    ASSERT_TRUE(std::filesystem::exists(path));
    CL::ChangeLog changelog(path, kit::path::Join(MIVO_DEMO_SHOW_DIR, "show.key"));
    EXPECT_FALSE(changelog.IsReadOnly());

    const CL::SongLog* log = changelog.FindSongLog("1");
    ASSERT_NE(log, nullptr);
    // The demo changelog holds exactly one edit of each kind for song "1".
    EXPECT_EQ(log->GetMarkers().size(), 1u);
    EXPECT_EQ(log->GetVamps().size(), 1u);
    EXPECT_EQ(log->GetCuts().size(), 1u);
    EXPECT_EQ(log->GetRepeats().size(), 1u);
    EXPECT_EQ(log->GetCaesuras().size(), 1u);
    EXPECT_EQ(log->GetTempoScales().size(), 1u);

    // Collects the ticks of song "1"'s downbeats, because every changelog event must start on one
    // of them.
    std::set<std::uint32_t> downbeats;
    for (const TL::BarsBeats& beat : Demo().GetSong("1").GetBarsBeats()) {
        if (beat.IsDownbeat()) {
            downbeats.insert(beat.tick);
        }
    }
    for (const cmn::MivoEvent* event : log->GetEvents()) {
        EXPECT_TRUE(downbeats.count(event->start())) << event->EventId();
    }
}

} // namespace
