/*
 * Checks the timeline value types against worked numbers: tempo to BPM conversion, how a Timeline
 * sorts its tempo, meter and key maps and fills in defaults, tick-to-seconds conversion across
 * tempo changes, key names from a key signature, and the byte layout of BarsBeats.
 */
#include <mivo_core/Keys/Keys.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/Timeline.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

TEST(Tempo, BpmCountsBeatsOfTheGivenClocks)
{
    struct Case {
        std::uint32_t micros;
        int clocks;
        double bpm;
    };
    for (const Case& c : { Case { 500000, 24, 120.0 }, Case { 600000, 24, 100.0 }, Case { 500000, 12, 240.0 },
             Case { 500000, 36, 80.0 }, Case { 0, 24, 0.0 }, Case { 500000, 0, 0.0 } }) {
        // BPM is 60,000,000 / micros scaled by 24 / clocks: 500000 at 24 clocks gives 120, and 36
        // clocks gives 80. A zero in either input yields 0 rather than dividing by zero.
        EXPECT_DOUBLE_EQ((TL::Tempo { 0, c.micros }.bpm(c.clocks)), c.bpm) << c.micros << " " << c.clocks;
    }
}

TEST(Timeline, SortsKeepsTheLastEntryOfATickAndSuppliesMidiDefaults)
{
    // The arguments are keys, tempos and meters, in that order. The two tempos share tick 480, so
    // only the later 300000 survives, and a 500000 tempo and a 4-numerator meter are added at tick
    // 0. Keys get no such default, so both given keys remain, sorted by tick.
    const TL::Timeline timeline(
        { { 960, 2, 0 }, { 0, -1, 0 } }, { { 480, 400000 }, { 480, 300000 } }, { { 1920, 3, 4, 24, 8 } });
    ASSERT_EQ(timeline.GetTempos().size(), 2u);
    EXPECT_EQ(timeline.GetTempos()[0], (TL::Tempo { 0, 500000 }));
    EXPECT_EQ(timeline.GetTempos()[1], (TL::Tempo { 480, 300000 }));
    ASSERT_EQ(timeline.GetMeters().size(), 2u);
    EXPECT_EQ(timeline.GetMeters()[0].numerator, 4);
    EXPECT_EQ(timeline.GetMeters()[1].numerator, 3);
    ASSERT_EQ(timeline.GetKeys().size(), 2u);
    EXPECT_EQ(timeline.GetKeys()[0].sharpsFlats, -1);

    EXPECT_EQ(timeline.TempoAt(479).microsecondsPerQuarter, 500000u);
    EXPECT_EQ(timeline.TempoAt(480).microsecondsPerQuarter, 300000u);
    EXPECT_EQ(timeline.MeterAt(1919).numerator, 4);
    EXPECT_EQ(timeline.MeterAt(5000).numerator, 3);
    EXPECT_EQ(timeline.KeyAt(959).sharpsFlats, -1);
    EXPECT_EQ(timeline.KeyAt(960).sharpsFlats, 2);

    EXPECT_TRUE(TL::Timeline().GetKeys().empty());
    // With no keys at all, KeyAt falls back to a value-initialised Key.
    EXPECT_EQ(TL::Timeline().KeyAt(100), (TL::Key {}));
}

TEST(Timeline, SecondsFollowTheTempoMap)
{
    // With 480 ticks per quarter, tick 960 takes two 0.5 s quarters (1.0 s). The next 480 ticks
    // run at 1,000,000 µs per quarter, so tick 1440 lands at 2.0 s.
    const TL::Timeline timeline({}, { { 0, 500000 }, { 960, 1000000 } }, {});
    EXPECT_DOUBLE_EQ(timeline.SecondsAt(0, 480), 0.0);
    EXPECT_DOUBLE_EQ(timeline.SecondsAt(480, 480), 0.5);
    EXPECT_DOUBLE_EQ(timeline.SecondsAt(960, 480), 1.0);
    EXPECT_DOUBLE_EQ(timeline.SecondsAt(1440, 480), 2.0);
}

TEST(Keys, NamesFollowTheCircleOfFifths)
{
    struct Case {
        int sf;
        int mi;
        const char* name;
    };
    // A signature outside -7..7 or a mode other than 0/1 gives "?".
    for (const Case& c : { Case { 0, 0, "C" }, Case { 0, 1, "Am" }, Case { -3, 0, "Eb" },
             Case { -3, 1, "Cm" }, Case { 1, 0, "G" }, Case { 6, 0, "F#" }, Case { 7, 1, "A#m" },
             Case { -7, 0, "Cb" }, Case { -7, 1, "Abm" }, Case { 8, 0, "?" }, Case { 0, 2, "?" } }) {
        EXPECT_EQ(Keys::keyNameFromSig(c.sf, c.mi), c.name) << c.sf << " " << c.mi;
    }
}

TEST(BarsBeats, KeepsItsSixteenByteLayout)
{
    // The layout is a 4-byte tick, an 8-byte bar number padded with zeros, then a 4-byte beat. The
    // expected bytes assume a little-endian host.
    const TL::BarsBeats beat(0x01020304, "12A", -2);
    unsigned char bytes[16];
    std::memcpy(bytes, &beat, sizeof bytes);
    const unsigned char expected[16] = { 4, 3, 2, 1, '1', '2', 'A', 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ(0, std::memcmp(bytes, expected, 16));
    EXPECT_EQ(beat.bar_number(), "12A");
    EXPECT_EQ(beat.WriteString(), "bar 12A beat -2 tick 16909060");

    EXPECT_EQ(TL::BarsBeats(0, "12345678", 1).bar_number(), "12345678");
    // Eight characters fill the field exactly with no terminator; a ninth throws.
    EXPECT_THROW(TL::BarsBeats(0, "123456789", 1), std::length_error);
    EXPECT_EQ(TL::BarsBeats().bar_number(), "");
    EXPECT_EQ(TL::BarsBeats().beat, 0);
}

} // namespace
