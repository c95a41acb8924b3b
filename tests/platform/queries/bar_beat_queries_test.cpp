#include "QueriesFixture.h"

#include <mivo_player_core/queries/BarBeatQueries.h>
#include <mivo_player_core/queries/EditGrid.h>

#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/TL/TimelineSequence.h>

#include <gtest/gtest.h>

#include <string>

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

// A cut to the song's end: its end is a position of the edit grid, so a tool
// opened on it shows the end and gives it back unchanged, with the click grid
// (the cut tool) and without (the click tool, which asks for the position at or
// before the tick).
TEST(BarBeat, ARegionCanEndAtTheSongsEnd)
{
    const auto song = queries_test::MakeSong({}); // four bars of 4/4, ending at 7680
    CL::SongLog log("1");
    log.Add(std::make_unique<CL::Cut>(5760, 7680, "CUT4", 0));
    log.Add(std::make_unique<CL::Click>(3840, 7680, "CLICK3", 8));
    for (const bool useClickGrid : { true, false }) {
        const auto grid = BuildEditGrid(song, &log, useClickGrid);
        const TL::BarsBeats end = GetBarBeatByTick(grid, 7680);
        EXPECT_EQ(end.tick, 7680u) << useClickGrid;
        EXPECT_EQ(end.bar_number(), "4") << useClickGrid;
        EXPECT_EQ(GetBarBeatLeftByTick(grid, 7680).tick, 7680u) << useClickGrid;
        // The bar list finds the end under the last bar.
        const TL::TimelineSequence<TL::BarsBeats> sequence(grid);
        const TL::BarRecord last = sequence.GetBar(sequence.GetBarCount() - 1);
        EXPECT_EQ(last.GetBeatTick(std::to_string(end.beat)), 7680u) << useClickGrid;
        // No room past the end; the last beat's room still ends there.
        EXPECT_EQ(GetAvailableShiftAfterBarBeat(grid, song.GetEndTick(), 7680), 0u) << useClickGrid;
        EXPECT_EQ(GetAvailableShiftAfterBarBeat(grid, song.GetEndTick(), useClickGrid ? 7440 : 7200),
            useClickGrid ? 239u : 479u);
    }
    // Near the end a tick goes to the end, as a click on the timeline does.
    EXPECT_EQ(GetBarBeatByTick(BuildEditGrid(song, &log), 7600).tick, 7680u);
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
