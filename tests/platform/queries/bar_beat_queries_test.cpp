#include "QueriesFixture.h"

#include <mivo_player_core/queries/BarBeatQueries.h>
#include <mivo_player_core/queries/EditGrid.h>

#include <CL/SongLog.h>

#include <gtest/gtest.h>

using namespace mivo_ext::queries;

namespace {

// One bar of 4/4: beats at 0, 480, 960 and 1440; the song ends at 1920.
std::vector<TL::BarsBeats> OneBar()
{
    queries_test::SongShape shape;
    shape.endTick = 1920;
    return queries_test::MakeSong(shape).GetBarsBeats();
}

struct TickCase {
    std::uint32_t tick;
    std::uint32_t nearest;
    std::uint32_t left;
    std::uint32_t shift;
};

class BarBeat : public testing::TestWithParam<TickCase> { };

TEST_P(BarBeat, NearestLeftAndRoomAfter)
{
    const TickCase& c = GetParam();
    const auto grid = OneBar();
    EXPECT_EQ(GetBarBeatByTick(grid, c.tick).tick, c.nearest);
    EXPECT_EQ(GetBarBeatLeftByTick(grid, c.tick).tick, c.left);
    EXPECT_EQ(GetAvailableShiftAfterBarBeat(grid, 1920, c.tick), c.shift);
}

INSTANTIATE_TEST_SUITE_P(Ticks, BarBeat,
    testing::Values(TickCase { 0, 0, 0, 479 }, TickCase { 239, 0, 0, 0 },
        TickCase { 240, 0, 0, 0 }, // halfway: the earlier beat
        TickCase { 241, 480, 0, 0 }, TickCase { 480, 480, 480, 479 }, TickCase { 1439, 1440, 960, 0 },
        TickCase { 1440, 1440, 1440, 479 }, // the last beat has room up to the song's end
        TickCase { 1919, 1440, 1440, 0 }, TickCase { 100000, 1440, 1440, 0 }));

TEST(BarBeat, PositionsCarryTheirBarAndBeat)
{
    const auto grid = OneBar();
    const TL::BarsBeats third = GetBarBeatByTick(grid, 1000);
    EXPECT_EQ(third.bar_number(), "1");
    EXPECT_EQ(third.beat, 3);
    EXPECT_EQ(GetBarBeatLeftByTick(grid, 1000).beat, 3);
}

TEST(BarBeat, AClickRegionNarrowsTheShift)
{
    const auto song = queries_test::MakeSong({});
    CL::SongLog log("1");
    log.Add(std::make_unique<CL::Click>(1920, 3840, "CLICK2", 8));
    const auto grid = BuildEditGrid(song, &log);
    EXPECT_EQ(GetAvailableShiftAfterBarBeat(grid, song.GetEndTick(), 1920), 239u);
    EXPECT_EQ(GetAvailableShiftAfterBarBeat(grid, song.GetEndTick(), 3600), 239u);
    EXPECT_EQ(GetAvailableShiftAfterBarBeat(song.GetBarsBeats(), song.GetEndTick(), 1920), 479u);
    EXPECT_EQ(GetBarBeatByTick(grid, 2100).tick, 2160u);
    EXPECT_EQ(GetBarBeatByTick(grid, 2100).beat, 2);
}

TEST(BarBeat, NoRoomBetweenNeighbouringTicksOrInAnEmptySong)
{
    const std::vector<TL::BarsBeats> tight { TL::BarsBeats(0, "1", 1), TL::BarsBeats(1, "1", 2) };
    EXPECT_EQ(GetAvailableShiftAfterBarBeat(tight, 1, 0), 0u);
    EXPECT_EQ(GetAvailableShiftAfterBarBeat(tight, 1, 1), 0u);

    const std::vector<TL::BarsBeats> empty;
    EXPECT_EQ(GetAvailableShiftAfterBarBeat(empty, 0, 0), 0u);
    EXPECT_EQ(GetBarBeatByTick(empty, 10), TL::BarsBeats {});
    EXPECT_EQ(GetBarBeatLeftByTick(empty, 10), TL::BarsBeats {});
}

} // namespace
