/*
 * Tests of how the show control orders songs, ends a song, jumps over cuts, derives ticks per
 * clock, finds markers, hands over OSC cues and applies transposition, tempo scaling and a
 * replaced changelog. Most tests build a ShowControlRig from a ChangeLogBuilder, load song "1" and
 * then either fill buffers or query the control directly. Notes are decoded back into positions
 * with SongOfPitch and TickOfPitch, so the expected "song:tick" lists from Ticks show the exact
 * order of playback, across song boundaries too.
 */
#include "ShowControlRig.h"

#include "SongFixture.h"

#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/mivo_ext/NoNextMarker.h>
#include <mivo_player_core/PlayerOscCallback.h>

#include <gtest/gtest.h>

#include <mutex>

using namespace show_control_test;

namespace {

// songs is how many songs the show holds; sounding is the expected order of notes, as "song:tick"
// ranges in Ticks' notation.
struct SongCase {
    const char* name;
    std::function<ChangeLogBuilder()> edits;
    int songs;
    const char* sounding;
};

class SongOrder : public ::testing::TestWithParam<SongCase> { };

TEST_P(SongOrder, AttaccaRunsOnAndSkippedSongsArePassedOver)
{
    const SongCase& c = GetParam();
    ShowControlRig rig(c.edits().Build(), c.songs);
    rig.Load("1");
    ShowControlRig::Filled last;
    std::vector<std::string> sounding;
    // Only the first fill primes. A song is 384 buffers (7680 / 20), so three songs take about
    // 1152 buffers and 4000 only guards against a run that never ends. The loop stops at the
    // buffer marked last.
    for (int i = 0; i < 4000; ++i) {
        last = rig.Fill(i == 0);
        for (int pitch : last.notesOn) {
            sounding.push_back(std::to_string(SongOfPitch(pitch)) + ":" + std::to_string(TickOfPitch(pitch)));
        }
        if (last.last) {
            break;
        }
    }
    EXPECT_TRUE(last.last && last.hasData) << "the show ends with a last buffer";
    EXPECT_EQ(sounding, Ticks(c.sounding));
}

INSTANTIATE_TEST_SUITE_P(Songs, SongOrder,
    ::testing::Values(
        SongCase { "NoAttaccaStopsAtTheEnd", [] { return ChangeLogBuilder(); }, 2, "1:0..7440" },
        SongCase { "AttaccaIntoTheNextSong", [] { return ChangeLogBuilder().Attacca("1", 1); }, 2,
            "1:0..7440,2:0..7440" },
        SongCase { "AttaccaPassesOverASkippedSong",
            [] { return ChangeLogBuilder().Attacca("1", 1).Attacca("2", 2); }, 3, "1:0..7440,3:0..7440" },
        SongCase { "AttaccaOnTheLastSongEndsTheShow",
            [] { return ChangeLogBuilder().Attacca("1", 1).Attacca("2", 1); }, 2, "1:0..7440,2:0..7440" },
        SongCase { "EditsOfTheNextSongApplyAfterAttacca",
            [] { return ChangeLogBuilder().Attacca("1", 1).Cut(0, 6720, "2"); }, 2,
            "1:0..7440,2:6720..7440" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SongEnd, LastBufferHasDataAndThePositionIsTheClockAtTheEnd)
{
    ShowControlRig rig(ChangeLogBuilder().Build());
    rig.Load("1");
    // Seeks to 7660, one clock before the end. The priming fill plays that clock and is not last;
    // the next fill is the last one yet still has data, and the position lands on kSongEnd.
    rig.control->Seek(kSongEnd - 20);
    EXPECT_FALSE(rig.Fill(true).last);
    const auto f = rig.Fill();
    EXPECT_TRUE(f.last);
    EXPECT_TRUE(f.hasData);
    EXPECT_EQ(rig.control->GetTickIndex(), kSongEnd);
}

TEST(SongEnd, JumpBufferCarriesTheTargetsTickClockAndTimeCode)
{
    ShowControlRig rig(ChangeLogBuilder().Cut(960, 1920).Build());
    rig.Load("1");
    // 940 is the last clock before the cut at 960, so the next fill jumps to 1920 and records 960
    // as the tick before the jump.
    rig.control->Seek(940);
    EXPECT_EQ(rig.Fill(true).tick, 940u);
    const auto jumped = rig.Fill();
    EXPECT_EQ(jumped.tick, 1920u);
    EXPECT_EQ(rig.buffer.GetClockNumber(), 0) << "1920 is a downbeat";
    EXPECT_DOUBLE_EQ(rig.buffer.GetTimeCodeSeconds(), 2.0);
    EXPECT_EQ(rig.clock->GetState().tickIndex, 1920u) << "the clock follows the jump";
    EXPECT_EQ(rig.control->GetPreJumpTickIndex(), 960u);
}

struct TicksPerClockCase {
    std::uint16_t ticksPerQuarter;
    unsigned int ticksPerClock;
};

class TicksPerClock : public ::testing::TestWithParam<TicksPerClockCase> { };

// Exposes the protected GetTicksPerClock and reuses TestShowControl's constructor.
class TicksProbe : public TestShowControl {
public:
    using MidiShowControl::GetTicksPerClock;
    using TestShowControl::TestShowControl;
};

// The expected value is ticksPerQuarter / 24, truncated and at least 1: 480 gives 20, 96 gives 4,
// 100 gives 4 (from 4.16), and 10 gives 1 instead of 0.
TEST_P(TicksPerClock, IsAQuarterOverTwentyFourTruncated)
{
    std::vector<mivo_midi::SongData> songs;
    songs.push_back(mivo_midi::test::SongBuilder("1", GetParam().ticksPerQuarter).EndTick(960).Build());
    mivo_midi::ShowData show = mivo_midi::test::MakeShow(std::move(songs), GetParam().ticksPerQuarter);
    ActiveSongNumber song("1");
    UserControls controls;
    mivo_midi::StandardMidiClockImpl clock(std::make_shared<mivo_midi::ManualTimeSource>());
    // The attacca and caesura-stop callbacks return false and the hit callback does nothing, since
    // the test only constructs the control.
    TicksProbe control(
        song, show, controls, clock, [] { return false; }, [] { return false; }, [] {});
    EXPECT_EQ(control.GetTicksPerClock(), GetParam().ticksPerClock);
}

// Fewer than 24 ticks per quarter still advance one tick per clock.
INSTANTIATE_TEST_SUITE_P(Shows, TicksPerClock,
    ::testing::Values(TicksPerClockCase { 480, 20 }, TicksPerClockCase { 96, 4 },
        TicksPerClockCase { 100, 4 }, TicksPerClockCase { 10, 1 }));

TEST(Markers, SeekLeftAndRightGoToTheNeighbouringMarkers)
{
    // The marker at 5000 is sibling-only, so only 960 and 2880 count. From 960, left is 0 because
    // a marker at the position itself is not to its left, and with no marker before 500 left is
    // also 0.
    ShowControlRig rig(ChangeLogBuilder().Marker(960).Marker(2880).Marker(5000).SiblingOnly().Build());
    rig.Load("1");
    struct Row {
        unsigned int at, left, right;
    };
    for (const Row& row :
        { Row { 500, 0, 960 }, Row { 960, 0, 2880 }, Row { 1000, 960, 2880 }, Row { 2000, 960, 2880 } }) {
        rig.control->Seek(row.at);
        EXPECT_EQ(rig.control->GetSeekLeft(), row.left) << row.at;
        EXPECT_EQ(rig.control->GetSeekRight(), row.right) << row.at;
    }
    rig.control->Seek(2880);
    EXPECT_EQ(rig.control->GetSeekLeft(), 960u);
    EXPECT_THROW(rig.control->GetSeekRight(), mivo_ext::NoNextMarker)
        << "the sibling's marker does not count";
}

// Records the start tick of each executed cue under its mutex; enqueue and port calls are ignored.
class OscLog : public mivo::PlayerOscCallback {
public:
    void ExecuteEvent(const CL::Osc& cue, unsigned int) override
    {
        std::lock_guard lock(mutex);
        ticks.push_back(cue.start());
    }
    void EnqueueEvent(const CL::Osc&, unsigned int) override { }
    void SetPort(unsigned short) override { }
    std::mutex mutex;
    std::vector<unsigned int> ticks;
};

TEST(OscCues, EachCueIsHandedOverOnceAsPlaybackPassesIt)
{
    CL::ChangeLog changelog = ChangeLogBuilder().Cut(1920, 2880).Build();
    auto& log = changelog.GetOrAddSongLog("1");
    // 975 lies off the clock grid, 2000 lies inside the cut 1920..2880, and 7660 lies in the last
    // buffer before the end.
    for (unsigned int tick : { 0u, 975u, 2000u, 7660u }) {
        log.Add(std::make_unique<CL::Osc>(tick, "osc" + std::to_string(tick), CL::OscProperties {}));
    }
    ShowControlRig rig(changelog);
    auto osc = std::make_shared<OscLog>();
    rig.Load("1");
    rig.Play(); // no callback yet: nothing is handed over, nothing breaks
    rig.control->SetOscCallback(osc);
    // Rewinds after the first full play so that each cue is passed again, now with the callback
    // set.
    rig.control->Seek(0);
    rig.Play();
    // 2000 lies in the cut; the last buffer before the end still carries 7660.
    EXPECT_EQ(osc->ticks, (std::vector<unsigned int> { 0, 975, 7660 }));
}

TEST(PlayEdits, TranspositionAndTempoScaleRegionsActInsideOnly)
{
    CL::ChangeLog changelog = ChangeLogBuilder().Build();
    auto& log = changelog.GetOrAddSongLog("1");
    // Transposes ticks 0..960 up by 2 and scales tempo by 2.0 over ticks 1920..2880.
    log.Add(std::make_unique<CL::Transpose>(0, 960, "t", 2));
    log.Add(std::make_unique<CL::TempoScale>(1920, 2880, "s", 2.0));
    ShowControlRig rig(changelog);
    rig.Load("1");
    std::vector<int> pitches;
    double plainClock = 0.0;
    double scaledClock = 0.0;
    // 200 buffers reach tick 3980, past both regions.
    for (int i = 0; i < 200; ++i) {
        const auto f = rig.Fill(i == 0);
        pitches.insert(pitches.end(), f.notesOn.begin(), f.notesOn.end());
        if (f.tick == 1000) {
            plainClock = rig.control->GetClockTime();
        }
        if (f.tick == 2000) {
            scaledClock = rig.control->GetClockTime();
        }
    }
    ASSERT_GE(pitches.size(), 6u);
    // Ticks 0..720 raised by two semitones, 960 and after as written.
    EXPECT_EQ(pitches[0], kFirstPitch + 2);
    // pitches[3] is tick 720, still transposed; pitches[4] is tick 960, as written, so a region's
    // end is not included.
    EXPECT_EQ(pitches[3], kFirstPitch + 3 + 2);
    EXPECT_EQ(pitches[4], kFirstPitch + 4);
    EXPECT_DOUBLE_EQ(scaledClock, plainClock / 2.0) << "a tempo scale of 2 plays twice as fast";
}

TEST(PlayEdits, ANewChangeLogAppliesAndRestartsTheSong)
{
    ShowControlRig rig(ChangeLogBuilder().Build());
    rig.Load("1");
    rig.control->Seek(4800);
    mivo_ext::SetActiveChangeLog(std::make_shared<CL::ChangeLog>(ChangeLogBuilder().Cut(960, 6720).Build()));
    // After the replaced changelog is installed, the notification restarts the song at 0 from
    // 4800, and the new cut 960..6720 applies.
    rig.control->NotifyNewChangeLog();
    EXPECT_EQ(rig.control->GetTickIndex(), 0u);
    EXPECT_EQ(rig.Play(), Ticks("0..720,6720..7440"));
}

} // namespace
