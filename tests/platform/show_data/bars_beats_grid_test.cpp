/*
 * Checks TL::BuildBarsBeats, which turns a timeline's meter map, a tick rate and a song end into
 * one entry per beat, each with its tick, bar label and beat number. Grid flattens the result into
 * comparable Beat rows. The tests cover meter changes, pickups, inserted bar names, and the inputs
 * the builder refuses with std::invalid_argument.
 */
#include <mivo_core/TL/BarsBeatsGrid.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One row of a grid; the stream operator prints it as bar:beat@tick so failed comparisons read
// plainly.
struct Beat {
    std::uint32_t tick;
    std::string bar;
    int beat;
    friend bool operator==(const Beat&, const Beat&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Beat& b)
    {
        return out << b.bar << ":" << b.beat << "@" << b.tick;
    }
};

// tpq defaults to 4, so a quarter note spans 4 ticks and the expected ticks stay small.
std::vector<Beat> Grid(
    const TL::Timeline& timeline, std::uint32_t end, const TL::BarNaming& naming = {}, std::uint16_t tpq = 4)
{
    std::vector<Beat> out;
    for (const TL::BarsBeats& b : TL::BuildBarsBeats(timeline, tpq, end, naming)) {
        out.push_back({ b.tick, b.bar_number(), b.beat });
    }
    return out;
}

// With 4 ticks per quarter note the grids stay readable.
TEST(BarsBeatsGrid, FollowsTheMeterMap)
{
    // 2/4, then 3/8 from tick 8, then 2/2 from tick 14, song ends at 30.
    const TL::Timeline timeline({}, {}, { { 0, 2, 4, 24, 8 }, { 8, 3, 8, 12, 8 }, { 14, 2, 2, 48, 8 } });
    // The 2/4 beats are quarters 4 ticks apart, at 0 and 4. The 3/8 beats are eighths of 2 ticks,
    // at 8, 10 and 12. The 2/2 beats are halves of 8 ticks, at 14 and 22. The next beat would fall
    // at 30, the end, so it is left out.
    const std::vector<Beat> expected { { 0, "1", 1 }, { 4, "1", 2 }, { 8, "2", 1 }, { 10, "2", 2 },
        { 12, "2", 3 }, { 14, "3", 1 }, { 22, "3", 2 } };
    EXPECT_EQ(Grid(timeline, 30), expected);
}

TEST(BarsBeatsGrid, AMeterChangeInsideABarStartsANewBar)
{
    const TL::Timeline timeline({}, {}, { { 0, 4, 4, 24, 8 }, { 8, 3, 4, 24, 8 } });
    // Bar 1 stops after two quarter beats, because the 3/4 from tick 8 starts bar 2 there.
    const std::vector<Beat> expected { { 0, "1", 1 }, { 4, "1", 2 }, { 8, "2", 1 }, { 12, "2", 2 },
        { 16, "2", 3 } };
    EXPECT_EQ(Grid(timeline, 20), expected);
}

TEST(BarsBeatsGrid, PickupBeatsCarryTheLastBeatNumbersOfTheBarBeforeTheFirst)
{
    const TL::Timeline timeline({}, {}, { { 0, 3, 4, 24, 8 } });
    TL::BarNaming naming;
    naming.pickupBeats = 1;
    // With one pickup beat of 3/4, tick 0 is beat 3 of a bar numbered 0, and bar 1 starts at tick
    // 4.
    const std::vector<Beat> expected { { 0, "0", 3 }, { 4, "1", 1 }, { 8, "1", 2 }, { 12, "1", 3 },
        { 16, "2", 1 } };
    EXPECT_EQ(Grid(timeline, 20, naming), expected);
}

TEST(BarsBeatsGrid, InsertedBarsTakeTheirNamesAndCountingGoesOn)
{
    const TL::Timeline timeline({}, {}, { { 0, 1, 4, 24, 8 } });
    TL::BarNaming naming;
    naming.firstBarNumber = 11;
    // Each pair names the bar to follow, then the inserted bar. The entry for 12B comes first in
    // the list yet still follows 12A once 12A exists, and counting then resumes at 13.
    naming.insertedBars = { { "12A", "12B" }, { "12", "12A" } };
    std::vector<std::string> labels;
    for (const Beat& b : Grid(timeline, 24, naming)) {
        labels.push_back(b.bar);
    }
    EXPECT_EQ(labels, (std::vector<std::string> { "11", "12", "12A", "12B", "13", "14" }));
}

// Entries naming the same bar are taken in list order, one each time that label
// comes round: here "3" is both an inserted bar and a counted one.
TEST(BarsBeatsGrid, InsertedBarsAfterARecurringLabelAreTakenInListOrder)
{
    const TL::Timeline timeline({}, {}, { { 0, 1, 4, 24, 8 } });
    TL::BarNaming naming;
    naming.pickupBeats = 0;
    naming.insertedBars = { { "3", "X" }, { "1", "3" }, { "3", "Y" }, { "X", "3" } };
    std::vector<std::string> labels;
    for (const Beat& b : Grid(timeline, 4 * 9, naming)) {
        labels.push_back(b.bar);
    }
    // After 1 comes the inserted 3, and after that 3 the first "3" entry gives X. After X comes 3
    // again, and the next "3" entry gives Y. Counting then resumes at 2, and the counted 3 finds
    // no entry left, so 4 follows.
    EXPECT_EQ(labels, (std::vector<std::string> { "1", "3", "X", "3", "Y", "2", "3", "4", "5" }));
}

TEST(BarsBeatsGrid, AnInsertedBarMayFollowThePickup)
{
    const TL::Timeline timeline({}, {}, { { 0, 2, 4, 24, 8 } });
    TL::BarNaming naming;
    naming.pickupBeats = 1;
    naming.insertedBars = { { "0", "0A" } };
    std::vector<std::string> labels;
    for (const Beat& b : Grid(timeline, 4 * 7, naming)) {
        labels.push_back(b.bar);
    }
    // The pickup bar 0 has one beat, and the inserted 0A gets a full 2/4 bar of two beats.
    // Counting then starts at 1 from tick 12.
    EXPECT_EQ(labels, (std::vector<std::string> { "0", "0A", "0A", "1", "1", "2", "2" }));
}

TEST(BarsBeatsGrid, EmptySongHasNoBeatsAndEndCutsTheLastBar)
{
    const TL::Timeline timeline;
    // A song ending at tick 0 has no beats; one ending at 5 keeps only the beats at 0 and 4.
    EXPECT_TRUE(Grid(timeline, 0).empty());
    const std::vector<Beat> expected { { 0, "1", 1 }, { 4, "1", 2 } };
    EXPECT_EQ(Grid(timeline, 5), expected);
}

TEST(BarsBeatsGrid, RefusesNamingsAndMetersItCannotApply)
{
    struct Case {
        const char* what;
        TL::Timeline timeline;
        TL::BarNaming naming;
        std::uint16_t tpq;
        const char* message;
    };
    TL::BarNaming unknownAfter;
    unknownAfter.insertedBars = { { "99", "99A" } };
    TL::BarNaming longName;
    longName.insertedBars = { { "1", "123456789" } };
    TL::BarNaming fullPickup;
    fullPickup.pickupBeats = 4;
    TL::BarNaming longNumber;
    // Written as a label, -1000000000 takes 11 bytes, above the 8 allowed.
    longNumber.firstBarNumber = -1000000000;
    // The 4/16 case fails because, at 2 ticks a quarter, a sixteenth would be half a tick.
    const Case cases[] = {
        { "unknown bar", TL::Timeline(), unknownAfter, 4, "is to follow bar \"99\"" },
        { "long label", TL::Timeline(), longName, 4, "longer than 8 bytes" },
        { "long number", TL::Timeline(), longNumber, 4, "longer than 8 bytes" },
        { "whole-bar pickup", TL::Timeline(), fullPickup, 4, "does not fit" },
        { "odd denominator", TL::Timeline({}, {}, { { 0, 3, 3, 24, 8 } }), {}, 4, "3/3" },
        { "beats below a tick", TL::Timeline({}, {}, { { 0, 4, 16, 24, 8 } }), {}, 2, "4/16" },
        { "no ticks", TL::Timeline(), {}, 0, "ticks per quarter" },
    };
    // Each case must throw std::invalid_argument with a message containing the given text; a case
    // that returns normally adds a failure naming it.
    for (const Case& c : cases) {
        try {
            TL::BuildBarsBeats(c.timeline, c.tpq, 64, c.naming);
            ADD_FAILURE() << c.what;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(BarsBeatsGrid, RefusesAGridTooLargeToBeASong)
{
    const TL::Timeline timeline({}, {}, { { 0, 4, 64, 24, 8 } });
    // At 16 ticks a quarter, a 4/64 beat is one tick, so an end of 0xFFFFFFFF would ask for about
    // four billion beats, and the builder refuses it.
    EXPECT_THROW(TL::BuildBarsBeats(timeline, 16, 0xFFFFFFFFu), std::invalid_argument);
}

} // namespace
