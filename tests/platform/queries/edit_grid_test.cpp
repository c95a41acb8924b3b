/*
 * Checks that the edit grid is the song's own bars-and-beats grid plus one closing position at the
 * song's end. Inside click regions, the beats give way to positions at the click's note value.
 * Click puts regions into a SongLog, BuildEditGrid turns the song and its log into positions, and
 * ExpectWellFormed and Positions check the positions and flatten them for comparison. Each
 * parameterized case runs twice: once against expected positions in one bar, and once against the
 * note-ons of a ClickTrack loaded with the same regions.
 */
#include "QueriesFixture.h"

#include <mivo_player_core/queries/EditGrid.h>

#include <kit/Path.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/TL/TimelineSequence.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_midi/ClickTrack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace mivo_ext::queries;
using queries_test::MeterAt;
using queries_test::Position;
using queries_test::Positions;
using queries_test::SongShape;

namespace {

// Each call takes the next number from a counter shared by every test in the run, so every click
// gets its own name. The target goes to SetVersionTarget unchanged and is 0 unless a test passes
// one.
std::unique_ptr<CL::Click> Click(std::uint32_t start, std::uint32_t end, int resolution, int target = 0)
{
    static int id = 0;
    auto click = std::make_unique<CL::Click>(start, end, "CLICK" + std::to_string(++id), resolution);
    click->SetVersionTarget(target);
    return click;
}

// Ascending ticks, a downbeat opens every bar after the first, and the
// bars-and-beats sequence of the timeline accepts it.
void ExpectWellFormed(const std::vector<TL::BarsBeats>& grid)
{
    for (std::size_t i = 1; i < grid.size(); ++i) {
        EXPECT_LT(grid[i - 1].tick, grid[i].tick) << i;
        // A new bar label must start at beat 1, and inside a bar the beats step by one. So eighths
        // across bar 2 number 1 to 8, and the closing position after four quarters becomes beat 5.
        if (grid[i].bar_number() != grid[i - 1].bar_number()) {
            EXPECT_EQ(grid[i].beat, 1) << "bar " << grid[i].bar_number();
        } else {
            EXPECT_EQ(grid[i].beat, grid[i - 1].beat + 1) << i;
        }
    }
    // A TimelineSequence must be buildable from the grid without throwing, since the bar list
    // reads the grid that way.
    EXPECT_NO_THROW(TL::TimelineSequence<TL::BarsBeats> { grid });
}

// Bar labels are compared as strings, so the pickup bar is picked with "0".
std::vector<Position> BarPositions(const std::vector<TL::BarsBeats>& grid, const std::string& bar)
{
    std::vector<Position> positions;
    for (const Position& p : Positions(grid)) {
        if (p.bar == bar) {
            positions.push_back(p);
        }
    }
    return positions;
}

// The song's own grid and the closing position at its end: four bars of 4/4
// end at 7680, beat "5" of the last bar.
std::vector<Position> SongGridClosed(const mivo_midi::SongData& song)
{
    std::vector<Position> positions = Positions(song.GetBarsBeats());
    positions.push_back({ 7680, "4", 5 });
    return positions;
}

TEST(EditGrid, WithoutClickEditsIsTheSongsOwnGrid)
{
    const auto song = queries_test::MakeSong({});
    CL::SongLog log("1");
    log.Add(std::make_unique<CL::Cut>(1920, 3840, "CUT2", 0));
    EXPECT_EQ(Positions(BuildEditGrid(song, nullptr)), SongGridClosed(song));
    EXPECT_EQ(Positions(BuildEditGrid(song, &log)), SongGridClosed(song));

    // With the third argument false, the click region is not applied, so the grid stays the song's
    // own even with a click in the log.
    log.Add(Click(1920, 3840, 8));
    EXPECT_EQ(Positions(BuildEditGrid(song, &log, false)), SongGridClosed(song));
}

TEST(EditGrid, ClicksThatCannotActLeaveTheBeats)
{
    const auto song = queries_test::MakeSong({});
    CL::SongLog log("1");
    log.Add(Click(1920, 3840, 8, 2)); // the sibling product's only
    log.Add(Click(1920, 3840, 5)); // no click resolution
    log.Add(Click(3840, 1920, 8)); // inverted
    log.Add(Click(5760, 5760, 8)); // no length
    EXPECT_EQ(Positions(BuildEditGrid(song, &log)), SongGridClosed(song));
}

// A region can reach the song's end: the grid's last position is there, in the
// last bar, whatever the click grid did to that bar.
TEST(EditGrid, EndsWithAPositionAtTheSongsEnd)
{
    struct Row {
        const char* what;
        std::uint32_t endTick;
        std::vector<std::tuple<std::uint32_t, std::uint32_t, int>> clicks;
        bool useClickGrid;
        std::vector<Position> lastTwo;
    };
    // Eighths from 5760 fill bar 4 at 5760 + 240k, which gives beats 1 to 8 up to 7440, so the
    // closing 7680 is beat 9. When the song ends at 7000, bar 4 holds 5760, 6240 and 6720, and
    // 7000 follows as beat 4.
    for (const Row& row : {
             Row { "beats", 7680, {}, true, { { 7200, "4", 4 }, { 7680, "4", 5 } } },
             Row { "eighths to the end", 7680, { { 5760, 7680, 8 } }, true,
                 { { 7440, "4", 8 }, { 7680, "4", 9 } } },
             Row { "the click tool's grid", 7680, { { 5760, 7680, 8 } }, false,
                 { { 7200, "4", 4 }, { 7680, "4", 5 } } },
             Row { "a song ending inside its last bar", 7000, {}, true,
                 { { 6720, "4", 3 }, { 7000, "4", 4 } } },
         }) {
        SongShape shape;
        shape.endTick = row.endTick;
        const auto song = queries_test::MakeSong(shape);
        CL::SongLog log("1");
        for (const auto& [start, end, resolution] : row.clicks) {
            log.Add(Click(start, end, resolution));
        }
        const auto grid = BuildEditGrid(song, &log, row.useClickGrid);
        ExpectWellFormed(grid);
        // The size check comes first because the slice below takes the last two positions.
        ASSERT_GE(grid.size(), 2u) << row.what;
        EXPECT_EQ(Positions(std::vector<TL::BarsBeats>(grid.end() - 2, grid.end())), row.lastTwo) << row.what;
    }
}

// clicks are (start, end, resolution) triples for Click, and bar is the label whose positions are
// compared with expected.
struct GridCase {
    const char* name;
    SongShape song;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, int>> clicks;
    std::string bar;
    std::vector<Position> expected;
};

class ClickGrid : public testing::TestWithParam<GridCase> { };

TEST_P(ClickGrid, PlacesPositionsOnTheClick)
{
    const GridCase& c = GetParam();
    const auto song = queries_test::MakeSong(c.song);
    CL::SongLog log("1");
    for (const auto& [start, end, resolution] : c.clicks) {
        log.Add(Click(start, end, resolution));
    }
    const auto grid = BuildEditGrid(song, &log);
    ExpectWellFormed(grid);
    EXPECT_EQ(BarPositions(grid, c.bar), c.expected);
}

// The audible click sounds on the grid's positions inside click regions (the
// regions' own edges are positions whether or not a click falls on them).
TEST_P(ClickGrid, TheClickSoundsOnThePositionsInsideRegions)
{
    const GridCase& c = GetParam();
    SongShape shape = c.song;
    shape.clickTrack = true;
    const auto song = queries_test::MakeSong(shape);
    CL::SongLog log("1");
    std::vector<mivo_midi::ClickRegion> regions;
    for (const auto& [start, end, resolution] : c.clicks) {
        log.Add(Click(start, end, resolution));
        regions.push_back({ start, end, resolution });
    }
    // Counts a tick only if some region holds it (start included, end excluded) and it lies on no
    // region's edge, because edges are positions whether or not a click falls there. With regions
    // 0–7680 and 1920–3840, ticks 1920 and 3840 are left out even though the outer region holds
    // them.
    auto insideARegion = [&](std::uint32_t tick) {
        const bool inside = std::any_of(
            regions.begin(), regions.end(), [&](const auto& r) { return r.start <= tick && tick < r.end; });
        const bool edge = std::any_of(
            regions.begin(), regions.end(), [&](const auto& r) { return tick == r.start || tick == r.end; });
        return inside && !edge;
    };

    std::vector<std::uint32_t> positions;
    for (const TL::BarsBeats& p : BuildEditGrid(song, &log)) {
        if (insideARegion(p.tick)) {
            positions.push_back(p.tick);
        }
    }
    // The track is loaded with the same regions and asked for every event from tick 0 to the
    // song's end. Only the note-ons inside regions are compared with the grid.
    mivo_midi::ClickTrack click;
    click.Load(&song, regions);
    mivo_midi::MidiBuffer buffer(8192);
    click.Enqueue(0, song.GetEndTick(), 1.0, buffer);
    std::vector<std::uint32_t> clicks;
    for (const mivo_midi::BufferEvent& e : buffer.GetEvents()) {
        if (e.IsNoteOn() && insideARegion(e.tick)) {
            clicks.push_back(e.tick);
        }
    }
    // Two empty lists would also be equal, so at least one click must sound.
    EXPECT_FALSE(clicks.empty());
    EXPECT_EQ(clicks, positions);
}

// Three bars of 6/8 at 480 ticks a quarter, 1440 ticks each, with 36 clocks per click. In
// StartBetweenClicks, dotted quarters counted from the bar line fall at 0 and 720. So 480 is a
// position only as the region's start, and 0 and 240 are the song's beats before it.
SongShape SixEight()
{
    SongShape shape;
    shape.meters = { MeterAt(0, 6, 8, 36) };
    shape.endTick = 3 * 1440;
    return shape;
}

// One quarter of pickup, then three bars of 4/4, so bar 1 starts at 480. Counted from where a full
// pickup bar would begin, 1440 ticks before tick 0, the eighths at 0 and 240 are that bar's
// seventh and eighth.
SongShape Pickup()
{
    SongShape shape;
    shape.pickupBeats = 1;
    shape.endTick = 480 + 3 * 1920;
    return shape;
}

// In InnerRegionRules, the eighths region starting at 1920 wins over the half notes that began at
// 0. Bar 3, under the outer region alone, gets half notes at 3840 and 4800.
INSTANTIATE_TEST_SUITE_P(Regions, ClickGrid,
    testing::Values(GridCase { "EighthsInBarTwo", {}, { { 1920, 3840, 8 } }, "2",
                        { { 1920, "2", 1 }, { 2160, "2", 2 }, { 2400, "2", 3 }, { 2640, "2", 4 },
                            { 2880, "2", 5 }, { 3120, "2", 6 }, { 3360, "2", 7 }, { 3600, "2", 8 } } },
        GridCase { "NeighbourBarKeepsItsBeats", {}, { { 1920, 3840, 8 } }, "3",
            { { 3840, "3", 1 }, { 4320, "3", 2 }, { 4800, "3", 3 }, { 5280, "3", 4 } } },
        GridCase {
            "HalfNotesThinTheBar", {}, { { 1920, 3840, 2 } }, "2", { { 1920, "2", 1 }, { 2880, "2", 2 } } },
        GridCase { "StartingOnBeatThree", {}, { { 2880, 5760, 8 } }, "2",
            { { 1920, "2", 1 }, { 2400, "2", 2 }, { 2880, "2", 3 }, { 3120, "2", 4 }, { 3360, "2", 5 },
                { 3600, "2", 6 } } },
        // The region's start stays a position although no click falls on it.
        GridCase { "StartBetweenClicks", SixEight(), { { 480, 2880, 6 } }, "1",
            { { 0, "1", 1 }, { 240, "1", 2 }, { 480, "1", 3 }, { 720, "1", 4 } } },
        GridCase { "DottedQuartersInSixEight", SixEight(), { { 480, 2880, 6 } }, "2",
            { { 1440, "2", 1 }, { 2160, "2", 2 } } },
        // A pickup counts its clicks from where its full bar would have begun.
        GridCase { "PickupCountsToTheBarLine", Pickup(), { { 0, 2400, 8 } }, "0",
            { { 0, "0", 7 }, { 240, "0", 8 } } },
        GridCase { "BarAfterThePickup", Pickup(), { { 0, 2400, 8 } }, "1",
            { { 480, "1", 1 }, { 720, "1", 2 }, { 960, "1", 3 }, { 1200, "1", 4 }, { 1440, "1", 5 },
                { 1680, "1", 6 }, { 1920, "1", 7 }, { 2160, "1", 8 } } },
        // Of overlapping regions the one that starts last rules.
        GridCase { "InnerRegionRules", {}, { { 0, 7680, 2 }, { 1920, 3840, 8 } }, "2",
            { { 1920, "2", 1 }, { 2160, "2", 2 }, { 2400, "2", 3 }, { 2640, "2", 4 }, { 2880, "2", 5 },
                { 3120, "2", 6 }, { 3360, "2", 7 }, { 3600, "2", 8 } } },
        GridCase { "OuterRegionAroundIt", {}, { { 0, 7680, 2 }, { 1920, 3840, 8 } }, "3",
            { { 3840, "3", 1 }, { 4800, "3", 2 } } }),
    [](const testing::TestParamInfo<GridCase>& info) { return info.param.name; });

TEST(EditGrid, AClickTooFineForALongSongFallsBackToTheBeats)
{
    SongShape shape;
    shape.endTick = 64'000'000; // over a million thirty-second notes
    const auto song = queries_test::MakeSong(shape);
    CL::SongLog log("1");
    log.Add(Click(0, shape.endTick, 32));
    const auto grid = BuildEditGrid(song, &log);
    // 64,000,000 ticks at 60 ticks a thirty-second note would be over a million positions.
    // Instead, the grid holds the song's beats plus the closing one at the end.
    EXPECT_EQ(grid.size(), song.GetBarsBeats().size() + 1);
    EXPECT_EQ(grid.back().tick, shape.endTick);
}

TEST(EditGrid, TheDemoShowsEditsLeaveEverySongsGrid)
{
    if (queries_test::DemoShowFolder().empty()) {
        GTEST_SKIP() << "this build has no demo show";
    }
    const std::string folder = queries_test::DemoShowFolder();
    const auto show = mivo_midi::ShowDataReader::Read(folder);
    // The change log is read from the show folder's log file and key file, and each song's log is
    // looked up by its number.
    const CL::ChangeLog changelog(
        kit::path::Join(folder, "Lantern Street-1.0.logdata"), kit::path::Join(folder, "show.key"));
    for (const auto& [number, song] : show.GetSongs()) {
        auto grid = BuildEditGrid(*song, changelog.FindSongLog(number));
        ExpectWellFormed(grid);
        ASSERT_FALSE(grid.empty()) << number;
        EXPECT_EQ(grid.back().tick, song->GetEndTick()) << number;
        // With the closing position removed, the grid must equal the song's own beats, so none of
        // the demo's edits moves a position.
        grid.pop_back();
        EXPECT_EQ(Positions(grid), Positions(song->GetBarsBeats())) << number;
    }
}

} // namespace
