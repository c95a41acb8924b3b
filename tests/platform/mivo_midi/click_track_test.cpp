#include "SongFixture.h"

#include <mivo_midi/ClickTrack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mivo_midi;

namespace {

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

// Two bars of a meter whose file asks for a click every `clocksPerClick` MIDI
// clocks, with a click track on its beats (track 3; 76 at 110 on the downbeat).
SongData TwoBarsOf(int numerator, int denominator, int clocksPerClick)
{
    return test::SongBuilder("1")
        .Tempo(0, 120)
        .Meter(0, numerator, denominator, clocksPerClick)
        .Track(test::ClickTrackOnTheBeats(3, numerator, denominator, 2))
        .EndTick(2 * 1920u / static_cast<unsigned int>(denominator) * static_cast<unsigned int>(numerator))
        .Build();
}

SongData TwoBars()
{
    return TwoBarsOf(4, 4, 24);
}

// "0A 240 480": the ticks that click in [from, to), "A" marking the accent.
std::string Clicks(ClickTrack& click, unsigned int from, unsigned int to)
{
    MidiBuffer buffer(8192);
    click.Enqueue(from, to, 1.0, buffer);
    std::string text;
    for (const BufferEvent& e : buffer.GetEvents()) {
        if (e.IsNoteOn()) {
            text += (text.empty() ? "" : " ") + std::to_string(e.tick) + (e.data1 == 76 ? "A" : "");
        }
    }
    return text;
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

// A region's value is a note value, clicked from each bar line; elsewhere the
// song's own click. Two bars of each song.
TEST(ClickTrack, ClicksEveryNoteOfTheRegionsValueAndTheSongsOwnClickElsewhere)
{
    struct Row {
        const char* what;
        int numerator, denominator, clocksPerClick;
        std::vector<ClickRegion> regions;
        const char* clicks;
    };
    const std::vector<Row> rows {
        { "4/4, eighths", 4, 4, 24, { { 0, 3840, 8 } },
            "0A 240 480 720 960 1200 1440 1680 1920A 2160 2400 2640 2880 3120 3360 3600" },
        { "6/8, dotted quarters", 6, 8, 12, { { 0, 2880, 6 } }, "0A 720 1440A 2160" },
        { "3/4, dotted halves: once a bar", 3, 4, 24, { { 0, 2880, 3 } }, "0A 1440A" },
        { "4/4, half notes", 4, 4, 24, { { 0, 3840, 2 } }, "0A 960 1920A 2880" },
        { "4/4, the file's quarters", 4, 4, 24, {}, "0A 480 960 1440 1920A 2400 2880 3360" },
        { "6/8, the file's dotted quarters", 6, 8, 36, {}, "0A 720 1440A 2160" },
        { "6/8, the file's eighths", 6, 8, 12, {}, "0A 240 480 720 960 1200 1440A 1680 1920 2160 2400 2640" },
        // A quarter does not suit 6/8, nor a file without a click: the eighths.
        { "6/8, the file's quarters", 6, 8, 24, {},
            "0A 240 480 720 960 1200 1440A 1680 1920 2160 2400 2640" },
        { "6/8, no click in the file", 6, 8, 0, {},
            "0A 240 480 720 960 1200 1440A 1680 1920 2160 2400 2640" },
        { "4/4, the file's whole notes", 4, 4, 96, {}, "0A 1920A" },
        { "no note value (0)", 4, 4, 24, { { 0, 3840, 0 } }, "0A 480 960 1440 1920A 2400 2880 3360" },
        { "no note value (5)", 4, 4, 24, { { 0, 3840, 5 } }, "0A 480 960 1440 1920A 2400 2880 3360" },
        // Past a region's end the song's own click goes on from the bar line.
        { "ending inside a beat", 4, 4, 24, { { 0, 1200, 8 } },
            "0A 240 480 720 960 1440 1920A 2400 2880 3360" },
        { "starting between half notes", 4, 4, 24, { { 720, 3840, 2 } }, "0A 480 960 1920A 2880" },
        { "the later start rules", 4, 4, 24, { { 960, 1920, 8 }, { 0, 3840, 2 } },
            "0A 960 1200 1440 1680 1920A 2880" },
    };
    for (const Row& row : rows) {
        const SongData song = TwoBarsOf(row.numerator, row.denominator, row.clocksPerClick);
        ClickTrack click;
        click.Load(&song, row.regions);
        EXPECT_EQ(Clicks(click, 0, song.GetEndTick()), row.clicks) << row.what;
    }
}

// Spans cut anywhere give the same clicks as the whole.
TEST(ClickTrack, SpansBetweenClicksAddUpToTheWhole)
{
    const SongData song = TwoBarsOf(6, 8, 12);
    ClickTrack click;
    click.Load(&song, { { 1440, 2880, 6 } });
    std::string pieces;
    for (unsigned int from = 0; from < song.GetEndTick(); from += 100) {
        const std::string piece = Clicks(click, from, std::min(from + 100, song.GetEndTick()));
        pieces += (pieces.empty() || piece.empty() ? "" : " ") + piece;
    }
    EXPECT_EQ(pieces, "0A 240 480 720 960 1200 1440A 2160");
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
