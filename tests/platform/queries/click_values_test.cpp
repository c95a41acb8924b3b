#include "QueriesFixture.h"

#include <mivo_player_core/queries/ClickResolutions.h>

#include <mivo_core/mivo_midi/ShowDataReader.h>

#include <gtest/gtest.h>

#include <optional>

using namespace mivo_ext::queries;
using queries_test::MeterAt;
using queries_test::SongShape;

namespace {

struct ClickCase {
    const char* name;
    SongShape song;
    std::uint32_t start;
    std::uint32_t end;
    std::vector<int> expected;
};

class ClickValues : public testing::TestWithParam<ClickCase> { };

TEST_P(ClickValues, OfferTheNotesThatFitTheTimeSignaturesScoresOwnClickFirst)
{
    const ClickCase& c = GetParam();
    const auto song = queries_test::MakeSong(c.song);
    EXPECT_EQ(GetClickValues(song, c.start, c.end), c.expected);
}

SongShape Meters(std::vector<TL::Meter> meters, std::uint16_t tpq = 480)
{
    SongShape shape;
    shape.meters = std::move(meters);
    shape.ticksPerQuarter = tpq;
    shape.endTick = 40000;
    return shape;
}

INSTANTIATE_TEST_SUITE_P(Meters, ClickValues,
    testing::Values(ClickCase { "FourFour", Meters({ MeterAt(0, 4, 4) }), 0, 1920, { 4, 1, 2, 8, 16, 32 } },
        ClickCase { "ThreeFourOneClickABar", Meters({ MeterAt(0, 3, 4) }), 0, 1440, { 4, 3, 8, 16, 32 } },
        ClickCase { "SixEightInTwo", Meters({ MeterAt(0, 6, 8, 36) }), 0, 1440, { 6, 3, 12, 8, 24, 16, 32 } },
        // A file that says quarter-note clicks in 6/8 gets the dotted quarter: the quarter does not fit.
        ClickCase { "SixEightFileSaysQuarter", Meters({ MeterAt(0, 6, 8, 24) }), 0, 1440,
            { 6, 3, 12, 8, 24, 16, 32 } },
        ClickCase { "SixEightInSix", Meters({ MeterAt(0, 6, 8, 12) }), 0, 1440, { 8, 3, 6, 12, 24, 16, 32 } },
        ClickCase { "SevenEightOneClickABar", Meters({ MeterAt(0, 7, 8, 12) }), 0, 1680, { 8, 7, 16, 32 } },
        ClickCase { "CutTime", Meters({ MeterAt(0, 2, 2, 48) }), 0, 1920, { 2, 1, 4, 8, 16, 32 } },
        ClickCase { "AcrossThreeFourIntoFourFour", Meters({ MeterAt(0, 3, 4), MeterAt(2880, 4, 4) }), 0, 4800,
            { 4, 8, 16, 32 } },
        // A time signature starting where the region ends does not count.
        ClickCase { "EndingAtTheChange", Meters({ MeterAt(0, 3, 4), MeterAt(2880, 4, 4) }), 0, 2880,
            { 4, 3, 8, 16, 32 } },
        ClickCase { "InvertedRangeAsksTheStart", Meters({ MeterAt(0, 3, 4), MeterAt(2880, 4, 4) }), 3840, 0,
            { 4, 1, 2, 8, 16, 32 } },
        // At 12 ticks a quarter a thirty-second note is no whole number of ticks.
        ClickCase { "TooFineForTheTicks", Meters({ MeterAt(0, 4, 4) }, 12), 0, 48, { 4, 1, 2, 8, 16 } }),
    [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

// A click edit's number is a note value: its length does not depend on the meter.
TEST(ClickResolution, ANumberIsTheLengthOfANote)
{
    struct Row {
        TL::Meter meter;
        int noteValue;
        std::optional<std::uint32_t> ticks;
        std::uint16_t ticksPerQuarter = 480;
    };
    for (const Row& row : {
             Row { MeterAt(0, 4, 4), 4, 480 },
             Row { MeterAt(0, 4, 4), 8, 240 },
             Row { MeterAt(0, 6, 8, 36), 6, 720 }, // dotted quarter
             Row { MeterAt(0, 6, 8, 36), 4, 480 },
             Row { MeterAt(0, 3, 4), 3, 1440 }, // dotted half: once a bar
             Row { MeterAt(0, 4, 4), 7, 1680 }, // double-dotted half
             Row { MeterAt(0, 4, 4), 32, 60 },
             Row { MeterAt(0, 4, 4), 32, std::nullopt, 12 }, // no whole number of ticks
             Row { MeterAt(0, 4, 4), 5, std::nullopt },
             Row { MeterAt(0, 4, 4), 0, std::nullopt },
         }) {
        EXPECT_EQ(ClickStepTicks(row.noteValue, row.meter, row.ticksPerQuarter), row.ticks)
            << row.meter.numerator << "/" << row.meter.denominator << " value " << row.noteValue;
    }
    EXPECT_EQ(ClickNoteName(6), "dotted quarter note");
    EXPECT_EQ(ClickNoteName(5), "");
}

// Where no click region is, the song clicks as its time signature's MIDI clocks
// per click ask, where that suits the meter, else on the lower number's beat.
TEST(ClickResolution, TheDefaultClickIsTheTimeSignaturesOwn)
{
    struct Row {
        TL::Meter meter;
        std::uint32_t ticks;
    };
    for (const Row& row : {
             Row { MeterAt(0, 4, 4, 24), 480 },
             Row { MeterAt(0, 6, 8, 36), 720 },
             Row { MeterAt(0, 6, 8, 12), 240 },
             Row { MeterAt(0, 6, 8, 24), 240 }, // a quarter does not suit 6/8
             Row { MeterAt(0, 3, 4, 72), 1440 }, // once a bar
             Row { MeterAt(0, 4, 4, 36), 480 }, // a dotted quarter does not divide the bar
             Row { MeterAt(0, 4, 4, 8), 480 }, // triplet eighths are no click resolution
             Row { MeterAt(0, 4, 4, 0), 480 },
             Row { MeterAt(0, 2, 2, 48), 960 },
         }) {
        EXPECT_EQ(TL::DefaultClickTicks(row.meter, 480), row.ticks)
            << row.meter.numerator << "/" << row.meter.denominator << " every " << row.meter.clocksPerClick;
    }
}

TEST(ClickValuesOnTheDemoShow, ThePickupSongOffersTheDottedHalfOnlyInItsThreeFourBars)
{
    if (queries_test::DemoShowFolder().empty()) {
        GTEST_SKIP() << "this build has no demo show";
    }
    const auto show = mivo_midi::ShowDataReader::Read(queries_test::DemoShowFolder());
    const mivo_midi::SongData& song = show.GetSong("2");
    const std::uint32_t fourFour = song.GetTimeline().GetMeters().back().tick;
    ASSERT_GT(fourFour, 0u);
    EXPECT_EQ(GetClickValues(song, 0, fourFour), (std::vector<int> { 4, 3, 8, 16, 32 }));
    EXPECT_EQ(GetClickValues(song, 0, song.GetEndTick()), (std::vector<int> { 4, 8, 16, 32 }));
    EXPECT_EQ(GetClickValues(song, fourFour, song.GetEndTick()), (std::vector<int> { 4, 1, 2, 8, 16, 32 }));
}

} // namespace
