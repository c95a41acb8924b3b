/*
 * Tests the value types around a changelog. MIVOVersion parses strictly and throws, while
 * FileVersion turns any text it cannot read into 0.0. The tests also cover song order across
 * skipped songs, the process-wide active changelog and its readers, each event kind's code, value,
 * copy and equality, lookup of events in a SongLog by kind and id, and the demo changelog. The
 * active changelog is global state, so its test sets it back to nullptr when done.
 */
#include "ChangeLogTestSupport.h"

#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/CL/DemoChangeLog.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/cmn/FileVersion.h>
#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_core/codes/MivoEventCodes.h>
#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/mivo_ext/SongOrder.h>

#include <gtest/gtest.h>

using namespace changelog_test;

namespace {

// Calls Describe on each event in GetEvents order. The test at 504 shows that this order is by
// start tick (10, 50, 100), not the order of the Adds.
std::vector<std::string> DescribeLog(const CL::SongLog& log)
{
    std::vector<std::string> lines;
    for (const auto* event : log.GetEvents()) {
        lines.push_back(Describe(*event));
    }
    return lines;
}

// A valid text is exactly digits, a dot and digits, each part from 0 to 65535, and it prints back
// unchanged. Every refused text must throw std::invalid_argument and leave the 9.9 that each case
// starts from.
TEST(MIVOVersion, ParsesStrictlyAndOrdersByMajorThenMinor)
{
    struct Case {
        const char* text;
        bool valid;
        std::uint16_t majorPart, minorPart;
    };
    const Case cases[] = {
        { "2.11", true, 2, 11 },
        { "0.0", true, 0, 0 },
        { "65535.65535", true, 65535, 65535 },
        { "65536.0", false, 0, 0 },
        { "2", false, 0, 0 },
        { "2.", false, 0, 0 },
        { ".3", false, 0, 0 },
        { "-1.2", false, 0, 0 },
        { "1.2.3", false, 0, 0 },
        { " 1.2", false, 0, 0 },
        { "a.b", false, 0, 0 },
    };
    for (const auto& c : cases) {
        cmn::MIVOVersion version(9, 9);
        if (c.valid) {
            version.SetWithString(c.text);
            EXPECT_EQ(version, cmn::MIVOVersion(c.majorPart, c.minorPart)) << c.text;
            EXPECT_EQ(version.GetAsString(), c.text);
        } else {
            EXPECT_THROW(version.SetWithString(c.text), std::invalid_argument) << c.text;
            EXPECT_EQ(version, cmn::MIVOVersion(9, 9)) << "a refused text changed the version";
        }
    }
    // Minor parts compare as numbers, not text: 1.9 sorts before 1.10.
    EXPECT_LT(cmn::MIVOVersion(1, 9), cmn::MIVOVersion(1, 10));
    EXPECT_LT(cmn::MIVOVersion(1, 10), cmn::MIVOVersion(2, 0));
}

// Unlike MIVOVersion, FileVersion never throws on these texts. A bare "7" reads as 7.0, and
// anything else it cannot parse, including "99999999999.1" which overflows 32 bits, gives 0.0.
TEST(FileVersion, GarbageGivesTheZeroVersion)
{
    struct Case {
        const char* text;
        std::uint32_t majorPart, minorPart;
    };
    const Case cases[] = {
        { "2.3", 2, 3 },
        { "2.10", 2, 10 },
        { "7", 7, 0 },
        { "", 0, 0 },
        { "old", 0, 0 },
        { "1.2.3", 0, 0 },
        { "1.x", 0, 0 },
        { "-1.0", 0, 0 },
        { "99999999999.1", 0, 0 },
        { "/show/Spring", 0, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cmn::FileVersion(c.text), cmn::FileVersion(c.majorPart, c.minorPart)) << c.text;
    }
    EXPECT_GT(cmn::FileVersion("2.10"), cmn::FileVersion("2.3"));
    // A default FileVersion is no greater than "0.0", so the garbage value and the default compare
    // the same way.
    EXPECT_GE(cmn::FileVersion("0.0"), cmn::FileVersion());
}

// The order follows song numbers, not the order of SetShowSong: 1, 2, 3, 10, 12A. Song 3 is
// skipped by the show data and 12A by the changelog, so after 2 comes 10 and nothing comes after
// 10. SetAttacca("2", 1) does not take song 2 out of the order, since the song after 1 is still 2.
TEST(SongOrder, FollowsSongNumbersAndPassesOverSkippedSongs)
{
    CL::ChangeLog changelog;
    for (const char* song : { "10", "2", "1", "3", "12A" }) {
        changelog.SetShowSong(song, 0);
    }
    changelog.SetShowSong("3", 2); // skipped by the show data
    changelog.SetAttacca("12A", 2); // skipped by the changelog
    changelog.SetAttacca("2", 1);

    EXPECT_EQ(mivo_ext::get_song_after(changelog, "1"), "2");
    EXPECT_EQ(mivo_ext::get_song_after(changelog, "2"), "10");
    // "2A" is not in the show, so its place is found by sorting: it falls between 2 and 3, and the
    // next song not skipped is 10.
    EXPECT_EQ(mivo_ext::get_song_after(changelog, "2A"), "10"); // not in the show: where it would sort
    EXPECT_THROW(mivo_ext::get_song_after(changelog, "10"), mivo_ext::EndOfShow);
    EXPECT_EQ(mivo_ext::get_song_before(changelog, "10"), "2");
    // A skipped song can still be asked about; the song before 12A is 10.
    EXPECT_EQ(mivo_ext::get_song_before(changelog, "12A"), "10");
    EXPECT_THROW(mivo_ext::get_song_before(changelog, "1"), mivo_ext::StartOfShow);

    // With no show songs, the song logs that SetAttacca creates give the order.
    CL::ChangeLog noShowSongs; // the song logs stand for the show
    noShowSongs.SetAttacca("4", 0);
    noShowSongs.SetAttacca("5", 0);
    EXPECT_EQ(mivo_ext::get_song_after(noShowSongs, "4"), "5");
}

// With no active changelog, making a reader throws kit::RuntimeError. Get returns the very object
// passed to SetActiveChangeLog, as the address check at 435 shows.
TEST(ActiveChangeLog, ReadersSeeTheActiveChangelog)
{
    mivo_ext::SetActiveChangeLog(nullptr);
    EXPECT_THROW(mivo_ext::ActiveChangeLogShared reader, kit::RuntimeError);

    auto changelog = std::make_shared<CL::ChangeLog>();
    changelog->SetVersion({ 4, 2 });
    mivo_ext::SetActiveChangeLog(changelog);
    {
        mivo_ext::ActiveChangeLogShared reader;
        mivo_ext::ActiveChangeLogShared second; // readers do not exclude each other
        EXPECT_EQ(reader.Get().GetVersion(), cmn::MIVOVersion(4, 2));
        EXPECT_EQ(&second.Get(), changelog.get());
    }
    // Clears the global so that later tests start with no active changelog.
    mivo_ext::SetActiveChangeLog(nullptr);
}

// The table has one row per event kind. The twelve codes are distinct, and the size check at 464
// makes the table cover every entry of editNameByMivoEventCode. Paired kinds report a length of
// end minus start (100); the others report 0.
TEST(MivoEvent, KindsCopiesEqualityAndOrder)
{
    struct Case {
        std::shared_ptr<cmn::MivoEvent> event;
        unsigned char code;
        bool paired;
        std::string value;
    };
    CL::SfxProperties sfx;
    sfx.name = "Rain";
    const std::vector<Case> cases = {
        { std::make_shared<CL::Vamp>(0, 100, "a", 0), '@', true, "0" },
        { std::make_shared<CL::Repeat>(0, 100, "a", 2), 'A', true, "2" },
        { std::make_shared<CL::Cut>(0, 100, "a", 0), 'B', true, "0" },
        { std::make_shared<CL::Transpose>(0, 100, "a", -3), 'C', true, "-3" },
        { std::make_shared<CL::TempoScale>(0, 100, "a", 0.875), 'D', true, "0.875" },
        { std::make_shared<CL::Marker>(0, "a", "Bridge"), 'E', false, "Bridge" },
        { std::make_shared<CL::Click>(0, 100, "a", 8), 'L', true, "8" },
        { std::make_shared<CL::Fermata>(0, 100, "a", 0), 'M', true, "0" },
        { std::make_shared<CL::Caesura>(0, "a", 0), 'N', false, "0" },
        { std::make_shared<CL::Sfx>(0, "a", sfx), 'Q', false, "Rain" },
        { std::make_shared<CL::AmbientSfx>(0, 100, "a", sfx), 'R', true, "Rain" },
        { std::make_shared<CL::Osc>(0, "a", CL::OscProperties("/go", "N1")), 'S', false, "/go" },
    };
    ASSERT_EQ(cases.size(), codes::editNameByMivoEventCode.size());
    for (const auto& c : cases) {
        const cmn::MivoEvent& event = *c.event;
        SCOPED_TRACE(std::string(1, static_cast<char>(c.code)));
        EXPECT_EQ(event.code(), c.code);
        EXPECT_EQ(event.IsPairedEvent(), c.paired);
        EXPECT_EQ(event.GetLengthTicks(), c.paired ? 100u : 0u);
        EXPECT_EQ(event.value(), c.value);
        EXPECT_TRUE(codes::editNameByMivoEventCode.count(c.code));

        // CopyMivoEvent must keep the dynamic type, as typeid shows, and the copy must compare
        // equal. Changing the copy's version target breaks equality, so equality includes the
        // version target.
        auto copy = CL::CopyMivoEvent(event);
        const auto& copied = *copy;
        EXPECT_EQ(typeid(copied), typeid(event)) << "the copy lost its kind";
        EXPECT_TRUE(*copy == event);
        copy->SetVersionTarget(1);
        EXPECT_FALSE(*copy == event);
    }
    EXPECT_EQ(codes::editNameByMivoEventCode.at('M'), "Fermata");
    // 'Z' has no kind, so MakeMivoEvent refuses it.
    EXPECT_THROW(CL::MakeMivoEvent('Z'), std::invalid_argument);

    // Ordering is by tick; a queued OSC cue is an ordinary value.
    EXPECT_TRUE(CL::Cut(10, 20, "x", 0) < CL::Cut(10, 30, "a", 0));
    // At start 10 against start 5 the start decides, even across kinds. In the line above, both
    // Cuts start at 10 and the one ending at 20 sorts first, even though its id "x" sorts after
    // "a".
    EXPECT_FALSE(CL::Cut(10, 20, "x", 0) < CL::Vamp(5, 90, "x", 0));
    // Default construction, then assignment and copy construction, must keep both the OSC
    // properties and the time.
    CL::Osc queued;
    queued = CL::Osc(480, "O1", { "/go", "N1" });
    CL::Osc copied(queued);
    EXPECT_EQ(copied.osc_properties().Message, "/go");
    EXPECT_EQ(copied.abs_time(), 480u);
}

// Events are found by kind and id; a copy finds its own events, a removed or
// moved-from event is no longer found.
TEST(SongLog, FindsEventsByKindAndIdInCopiesAndAfterRemoval)
{
    // Kind and id together form the key. A Marker "X" may sit beside a Cut "X", but a second Cut
    // "X" throws std::invalid_argument and is not counted.
    CL::SongLog log("1");
    log.Add(std::make_unique<CL::Cut>(100, 200, "X", 0));
    log.Add(std::make_unique<CL::Marker>(50, "X", "same id, other kind"));
    log.Add(std::make_unique<CL::Marker>(10, "Y", "earlier"));
    EXPECT_THROW(log.Add(std::make_unique<CL::Cut>(0, 5, "X", 0)), std::invalid_argument);
    EXPECT_EQ(log.GetEventCount(), 3u);
    EXPECT_EQ(DescribeLog(log),
        (std::vector<std::string> { "E Y 10 earlier", "E X 50 same id, other kind", "B X 100-200 0" }));

    // A copied SongLog holds its own events: equal values at different addresses.
    CL::SongLog copy(log);
    const cmn::MivoEvent* original = log.FindEvent(CL::Cut::kCode, "X");
    const cmn::MivoEvent* copied = copy.FindEvent(CL::Cut::kCode, "X");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, original);
    EXPECT_TRUE(*copied == *original);
    EXPECT_EQ(copy.FindEvent(CL::Cut::kCode, "Y"), nullptr);

    // Remove hands back ownership of the event. A second Remove of the same key returns nullptr,
    // and the original log keeps its own Marker "X". Adding the event back makes the logs equal
    // again, so the order of Adds does not count toward equality.
    auto removed = copy.Remove(CL::Marker::kCode, "X");
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(copy.FindEvent(CL::Marker::kCode, "X"), nullptr);
    EXPECT_EQ(copy.Remove(CL::Marker::kCode, "X"), nullptr);
    EXPECT_NE(log.FindEvent(CL::Marker::kCode, "X"), nullptr);
    copy.Add(std::move(removed));
    EXPECT_TRUE(copy == log);

    // Entries reserved ahead are used by the Adds they were reserved for.
    copy.Reserve(2);
    copy.Add(std::make_unique<CL::Marker>(5, "Z", "reserved"));
    copy.Add(std::make_unique<CL::Cut>(5, 6, "Z", 0));
    EXPECT_EQ(copy.FindEvent(CL::Marker::kCode, "Z")->GetStoredText(), "reserved");
    EXPECT_EQ(copy.FindEvent(CL::Cut::kCode, "Z")->end(), 6u);
    EXPECT_EQ(copy.FindEvent(CL::Marker::kCode, ""), nullptr);
    copy.Remove(CL::Marker::kCode, "Z");
    copy.Remove(CL::Cut::kCode, "Z");
    EXPECT_TRUE(copy == log);

    // TryAdd leaves an event whose kind and id are there with the caller, the
    // log unchanged; a reserved entry stays reserved.
    copy.Reserve(1);
    std::unique_ptr<cmn::MivoEvent> again = std::make_unique<CL::Marker>(7, "X", "again");
    EXPECT_EQ(copy.TryAdd(again), nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetStoredText(), "again");
    EXPECT_TRUE(copy == log);
    std::unique_ptr<cmn::MivoEvent> other = std::make_unique<CL::Cut>(7, 8, "W", 0);
    const cmn::MivoEvent* added = copy.TryAdd(other);
    EXPECT_EQ(added, copy.FindEvent(CL::Cut::kCode, "W"));
    EXPECT_NE(added, nullptr);
    EXPECT_EQ(other, nullptr);
    copy.Remove(CL::Cut::kCode, "W");
    EXPECT_TRUE(copy == log);

    // The moved-to log serves the same events. The moved-from copy takes a fresh assignment from
    // log and gets new event objects.
    CL::SongLog moved(std::move(copy));
    EXPECT_EQ(moved.FindEvent(CL::Marker::kCode, "Y")->GetStoredText(), "earlier");
    copy = log;
    EXPECT_NE(copy.FindEvent(CL::Marker::kCode, "Y"), log.FindEvent(CL::Marker::kCode, "Y"));
    EXPECT_EQ(copy.FindEvent(CL::Marker::kCode, "Y")->GetStoredText(), "earlier");
}

// Exactly one marker, vamp, cut, repeat, caesura and tempo scale. Two calls with the same geometry
// give equal changelogs.
TEST(DemoChangeLog, HoldsOneOfEachStartingEditInItsFirstSong)
{
    CL::SongGeometry song = FourFourSong(16);
    CL::ChangeLog demo = CL::MakeDemoChangeLog("1", song);
    const CL::SongLog* log = demo.FindSongLog("1");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetMarkers().size(), 1u);
    EXPECT_EQ(log->GetVamps().size(), 1u);
    EXPECT_EQ(log->GetCuts().size(), 1u);
    EXPECT_EQ(log->GetRepeats().size(), 1u);
    EXPECT_EQ(log->GetCaesuras().size(), 1u);
    EXPECT_EQ(log->GetTempoScales().size(), 1u);
    EXPECT_TRUE(CL::MakeDemoChangeLog("1", song) == demo) << "the demo changelog is not reproducible";

    // Every event passes the editor's checks.
    CL::Editor editor;
    // The geometry must be set before selection, so that AddEvent checks each demo event against
    // the same song it was made for.
    editor.SetSongGeometry("1", song);
    editor.SelectSongLogForEditing("1");
    for (const auto* event : log->GetEvents()) {
        EXPECT_NO_THROW(editor.AddEvent(*event)) << Describe(*event);
    }
    // The geometry from FourFourSong(7) is refused with std::invalid_argument.
    EXPECT_THROW(CL::MakeDemoChangeLog("1", FourFourSong(7)), std::invalid_argument);
}

} // namespace
