/*
 * Checks HowToPlay's MIDI clock arithmetic: ticks per clock from ticks per quarter, the clock
 * grid, clock numbers counted within bars, clocks per click from the meter or the file, and clock
 * time from the tempo map. The clock time is scaled by the user's tempo, tempo regions and high
 * speed. Also covered are transposition regions, and what a seek records when a
 * StandardMidiClockImpl is attached. UserControls is shared by reference, so changes made to it
 * reach HowToPlay without reloading, and its own clamping is checked last.
 */
#include "SongFixture.h"

#include <mivo_midi/HowToPlayWithMidiClock.h>
#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/StandardMidiClockImpl.h>
#include <mivo_midi/UserControls.h>

#include <gtest/gtest.h>

using namespace mivo_midi;
using namespace mivo_midi::test;

namespace {

// At 120 bpm a quarter lasts 0.5 s and holds 24 MIDI clocks, so one clock lasts 0.5 / 24 s.
constexpr double kSecondsPerClockAt120 = 0.5 / 24;

TEST(HowToPlayTest, TicksPerClockIsTicksPerQuarterOverTwentyFourTruncated)
{
    struct Case {
        std::uint16_t tpq;
        unsigned int tpc;
    };
    // 100 / 24 = 4.16 truncates to 4, but 12 / 24 gives 1, not 0, so a clock is never shorter than
    // one tick.
    for (const Case& c :
        { Case { 480, 20 }, Case { 96, 4 }, Case { 100, 4 }, Case { 960, 40 }, Case { 12, 1 } }) {
        UserControls controls;
        HowToPlay how(controls);
        how.LoadTimeline(TL::Timeline(), c.tpq);
        EXPECT_EQ(how.GetTicksPerClock(), c.tpc) << c.tpq;
    }
}

TEST(HowToPlayTest, ClockGridArithmetic)
{
    UserControls controls;
    HowToPlay how(controls);
    how.LoadTimeline(TL::Timeline(), 480);
    // At 480 ticks per quarter a clock is 20 ticks. The pair says whether the tick is itself on
    // the grid and gives the clock tick at or after it: 40 is on it, while 41 and 59 both lead to
    // 60.
    EXPECT_EQ(how.GetNextClockTickIndex(40), std::make_pair(true, 40u));
    EXPECT_EQ(how.GetNextClockTickIndex(41), std::make_pair(false, 60u));
    EXPECT_EQ(how.GetNextClockTickIndex(59), std::make_pair(false, 60u));
    EXPECT_EQ(how.RoundDownToNearestClock(59), 40u);
    EXPECT_EQ(how.RoundDownToNearestClock(60), 60u);
}

TEST(HowToPlayTest, ClockNumbersCountFromTheDownbeatOfTheBar)
{
    // With these numbers a quarter is 480 ticks and a clock 20, so a 3/4 bar is 1440 ticks and
    // tick 1460 is clock 1 of bar 2. The 6/8 change at 2880 makes 4320 a downbeat.
    SongData song = SongBuilder("1").Meter(0, 3, 4, 24).Meter(2880, 6, 8, 36).EndTick(10000).Build();
    UserControls controls;
    HowToPlay how(controls);
    how.LoadSong(song);
    EXPECT_EQ(how.GetClockNumberAtTickIndex(0), 0);
    EXPECT_EQ(how.GetClockNumberAtTickIndex(480), 24);
    EXPECT_EQ(how.GetClockNumberAtTickIndex(1440), 0); // bar 2 of 3/4
    EXPECT_EQ(how.GetClockNumberAtTickIndex(1460), 1);
    EXPECT_EQ(how.GetClockNumberAtTickIndex(2880 + 1440), 0); // 6/8 bars are 1440 ticks
    EXPECT_EQ(how.GetClocksPerClickAtTickIndex(0), 24);
    EXPECT_EQ(how.GetClocksPerClickAtTickIndex(3000), 36);
    // GetClocksPerClick reads the value for the position last reached, here 3000.
    how.UpdateToTickIndex(3000);
    EXPECT_EQ(how.GetClocksPerClick(), 36);
}

TEST(HowToPlayTest, ClocksPerClickFollowTheMeterWhenTheFileGivesNone)
{
    // Zero clocks per click in the file falls back to the meter's note value: a half note is 48
    // clocks and an eighth is 12.
    SongData song = SongBuilder("1").Meter(0, 2, 2, 0).Meter(1920, 3, 8, 0).EndTick(4000).Build();
    UserControls controls;
    HowToPlay how(controls);
    how.LoadSong(song);
    EXPECT_EQ(how.GetClocksPerClickAtTickIndex(0), 48);
    EXPECT_EQ(how.GetClocksPerClickAtTickIndex(2000), 12);
}

TEST(HowToPlayTest, ClockTimeFollowsTempoMapScalesAndHighSpeed)
{
    SongData song = SongBuilder("1").Tempo(0, 120).Tempo(1920, 60).EndTick(4000).Build();
    UserControls controls;
    HowToPlay how(controls);
    how.LoadSong(song);
    EXPECT_NEAR(how.GetClockTimeAtTickIndex(0), kSecondsPerClockAt120, 1e-9);
    // The tempo drops to 60 at 1920, so each clock there lasts twice as long.
    EXPECT_NEAR(how.GetClockTimeAtTickIndex(1920), 2 * kSecondsPerClockAt120, 1e-9);
    controls.SetTempoScale(2.0);
    EXPECT_NEAR(how.GetClockTimeAtTickIndex(0), kSecondsPerClockAt120 / 2, 1e-9);
    controls.SetTempoScale(0.5);
    EXPECT_NEAR(how.GetClockTime(), kSecondsPerClockAt120 * 2, 1e-9);
    // The tempo scale applies to the reported tempo too: 120 × 0.5 = 60 bpm.
    EXPECT_NEAR(how.GetBpm(), 60.0, 1e-6);
    controls.SetTempoScale(1.0);
    // The region scales ticks 1000 but not 1920, so its end is excluded; at 1920 only the 60 bpm
    // tempo counts.
    how.SetTempoScaleRegions({ { 960, 1920, 1.5 } });
    EXPECT_NEAR(how.GetClockTimeAtTickIndex(1000), kSecondsPerClockAt120 / 1.5, 1e-9);
    EXPECT_NEAR(how.GetClockTimeAtTickIndex(1920), 2 * kSecondsPerClockAt120, 1e-9);
    how.SetHighSpeed();
    EXPECT_NEAR(how.GetClockTimeAtTickIndex(0), kSecondsPerClockAt120 / HowToPlay::kHighSpeedScale, 1e-9);
    how.SeekToTickIndex(0); // a seek ends high speed
    EXPECT_FALSE(how.GetHighSpeed());
}

TEST(HowToPlayTest, TranspositionValueAndPairAcrossARegion)
{
    UserControls controls;
    HowToPlay how(controls);
    how.LoadTimeline(TL::Timeline(), 480);
    // A region of -3 over ticks 960 to 1920 adds to the user's +2, giving -1 inside it. Each
    // update's pair holds the value now and the one before the update, so (-1, 2) appears only at
    // the step into the region.
    how.SetTranspositionRegions({ { 960, 1920, -3 } });
    controls.SetTransposition(2);
    how.SeekToTickIndex(940);
    EXPECT_EQ(how.GetTranspositionValue(), 2);
    EXPECT_EQ(how.GetTranspositionPair(), std::make_pair(2, 2));
    how.UpdateToTickIndex(960);
    EXPECT_EQ(how.GetTranspositionPair(), std::make_pair(-1, 2));
    how.UpdateToTickIndex(980);
    EXPECT_EQ(how.GetTranspositionPair(), std::make_pair(-1, -1));
}

TEST(HowToPlayTest, SeekRecordsTheArmingValuesAndCaesuraResumeParamsAreThoseOfTheTick)
{
    SongData song = SongBuilder("1")
                        .Tempo(0, 120)
                        .Tempo(1920, 90)
                        .Meter(0, 4, 4, 24)
                        .Meter(1920, 6, 8, 36)
                        .EndTick(4000)
                        .Build();
    UserControls controls;
    StandardMidiClockImpl clock(std::make_shared<ManualTimeSource>());
    HowToPlayWithMidiClock how(controls, clock);
    how.LoadSong(song);
    how.SeekToTickIndex(2000);
    EXPECT_NEAR(how.GetLastSeekClockTime(), 60.0 / 90 / 24, 1e-7); // tempo in whole microseconds
    EXPECT_EQ(how.GetLastSeekClocksPerClick(), 36);
    double time = 0;
    int cpc = 0;
    // The values returned through the pointers are those of tick 100 (120 bpm, 24 clocks per
    // click), not those recorded by the seek to 2000.
    how.GetCaesuraResumeParams(100, &time, &cpc);
    EXPECT_NEAR(time, kSecondsPerClockAt120, 1e-9);
    EXPECT_EQ(cpc, 24);
    // The clock hears of the period at every position reached.
    how.UpdateToTickIndex(100);
    // The attached clock is told the clock period whenever HowToPlay reaches a new tick.
    EXPECT_NEAR(clock.GetPositionClockTime(), kSecondsPerClockAt120, 1e-9);
    how.UpdateToTickIndex(1940);
    EXPECT_NEAR(clock.GetPositionClockTime(), 60.0 / 90 / 24, 1e-7);
}

TEST(UserControlsTest, TempoStepsAreClampedAndTranspositionChangesAreReportedOnce)
{
    UserControls controls;
    // One step raises the scale by 0.05 and the next lowers it back; each returns the new scale,
    // which is clamped at both ends.
    EXPECT_NEAR(controls.IncreaseTempo(), 1.05, 1e-9);
    EXPECT_NEAR(controls.DecreaseTempo(), 1.0, 1e-9);
    controls.SetTempoScale(100.0);
    EXPECT_EQ(controls.GetTempoScale(), UserControls::kMaxTempoScale);
    EXPECT_EQ(controls.IncreaseTempo(), UserControls::kMaxTempoScale);
    controls.SetTempoScale(0.0);
    EXPECT_EQ(controls.GetTempoScale(), UserControls::kMinTempoScale);

    // GetTranspositionChanged is true once after a real change and is cleared by reading it;
    // setting the same value again marks no change.
    EXPECT_FALSE(controls.GetTranspositionChanged());
    controls.SetTransposition(3);
    EXPECT_TRUE(controls.GetTranspositionChanged());
    EXPECT_FALSE(controls.GetTranspositionChanged());
    controls.SetTransposition(3);
    EXPECT_FALSE(controls.GetTranspositionChanged());
    controls.SetTransposition(99);
    // Out-of-range transpositions are clamped to kMaxTransposition.
    EXPECT_EQ(controls.GetTransposition(), UserControls::kMaxTransposition);
}

} // namespace
