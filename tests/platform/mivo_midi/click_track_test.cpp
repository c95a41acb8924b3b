#include "SongFixture.h"

#include <mivo_midi/ClickTrack.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mivo_midi;

namespace {

// Two bars of 4/4 at 480 ticks a quarter with a click track (76 on the downbeat).
SongData TwoBars()
{
    test::TrackBuilder click(3, "Click", 9);
    for (unsigned int tick = 0; tick < 3840; tick += 480) {
        click.Note(tick, 30, tick % 1920 == 0 ? 76 : 77, tick % 1920 == 0 ? 110 : 80);
    }
    return test::SongBuilder("1").Tempo(0, 120).Meter(0, 4, 4).Track(click).EndTick(3840).Build();
}

// "on76@0 off76@30": the buffer's click messages in sending order.
std::string Messages(MidiBuffer& buffer)
{
    buffer.SortEvents();
    std::string text;
    for (const BufferEvent& e : buffer.GetEvents()) {
        if (!text.empty()) {
            text += ' ';
        }
        text += (e.IsNoteOn() ? "on" : "off") + std::to_string(e.data1) + "@" + std::to_string(e.tick);
    }
    return text;
}

// The ticks that click in [from, to).
std::vector<unsigned int> ClickTicks(ClickTrack& click, unsigned int from, unsigned int to)
{
    MidiBuffer buffer(8192);
    click.Enqueue(from, to, 1.0, buffer);
    std::vector<unsigned int> ticks;
    for (const BufferEvent& e : buffer.GetEvents()) {
        if (e.IsNoteOn()) {
            ticks.push_back(e.tick);
        }
    }
    return ticks;
}

} // namespace

TEST(ClickTrack, TheClickTrackGivesTheSoundAndTheChannelAndTrackOfTheClick)
{
    const SongData song = TwoBars();
    ClickTrack click;
    click.Load(&song, {});
    ASSERT_TRUE(click.HasClick());
    MidiBuffer buffer;
    click.Enqueue(0, 20, 1.0, buffer);
    ASSERT_EQ(buffer.GetEventCount(), 1u);
    const BufferEvent& on = buffer.GetEvents()[0];
    EXPECT_EQ(on.Channel(), 9);
    EXPECT_EQ(on.trackId, 3);
    EXPECT_EQ(on.data1, 76);
    EXPECT_EQ(on.data2, 110);
    EXPECT_EQ(click.GetPlain().note, 77);

    ClickTrack none;
    none.Load(nullptr, {});
    EXPECT_FALSE(none.HasClick());
    MidiBuffer empty;
    none.Enqueue(0, 3840, 1.0, empty);
    EXPECT_EQ(empty.GetEventCount(), 0u);
}

TEST(ClickTrack, RegionValuesAreClampedAndTheLaterRegionWins)
{
    const SongData song = TwoBars();
    struct Row {
        std::vector<ClickRegion> regions;
        unsigned int from, to;
        std::vector<unsigned int> ticks;
    };
    const std::vector<Row> rows {
        { { { 0, 1920, -3 } }, 0, 1920, { 0, 480, 960, 1440 } },
        { { { 0, 1920, 1000 } }, 0, 60, { 0, 15, 30, 45 } }, // 32 a beat at most
        // Overlapping: eighths, then the later region's triplets.
        { { { 960, 1920, 3 }, { 0, 1920, 2 } }, 0, 1920,
            { 0, 240, 480, 720, 960, 1120, 1280, 1440, 1600, 1760 } },
    };
    for (const Row& row : rows) {
        ClickTrack click;
        click.Load(&song, row.regions);
        EXPECT_EQ(ClickTicks(click, row.from, row.to), row.ticks) << row.regions.front().value;
    }
}

// Jumps and seeks: the click that sounds when the played ticks stop following
// each other is released where the new span starts, before anything else.
TEST(ClickTrack, ASpanThatDoesNotFollowTheLastReleasesTheSoundingClickFirst)
{
    const SongData song = TwoBars();
    ClickTrack click;
    click.Load(&song, {});
    MidiBuffer buffer;
    click.Enqueue(0, 20, 1.0, buffer);
    EXPECT_EQ(Messages(buffer), "on76@0");
    buffer.Clear();
    click.Enqueue(20, 40, 1.0, buffer);
    EXPECT_EQ(Messages(buffer), "off76@30") << "a following span releases it on time";

    buffer.Clear();
    click.Enqueue(470, 490, 1.0, buffer);
    EXPECT_EQ(Messages(buffer), "on77@480");
    buffer.Clear();
    click.Enqueue(1920, 1940, 1.0, buffer);
    EXPECT_EQ(Messages(buffer), "off77@1920 on76@1920");

    // Silenced meanwhile: what sounds is still released.
    buffer.Clear();
    click.Enqueue(0, 20, 0.0, buffer);
    EXPECT_EQ(Messages(buffer), "off76@0");
}
