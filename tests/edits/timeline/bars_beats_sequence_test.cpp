/*
 * Tests BarsBeatsEventSequence, which groups (tick, bar label, beat number) entries into bars
 * named by their downbeat's label. It also answers nearest-beat queries and writes itself as
 * binary and as text. Bars reads the bars back through GetBar and looks up each beat's tick by its
 * label, so a repeated label shows the tick that lookup keeps. Cases cover building, refused
 * duplicate downbeats, unknown labels, rounding to the nearest beat, the binary layout, the text
 * forms, and construction from a player's sequence or from null.
 */
#include "BarsBeatsEventSequence.h"

#include <kit/CoutBuffer.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using mivo::qt::BarsBeatsEventSequence;

namespace {

struct BarView {
    std::string name;
    std::uint32_t tick;
    // The tick is read back through GetBeatTick(label), not by index. In the repeated-label case,
    // both "2" beats therefore show 960.
    std::vector<std::pair<std::string, std::uint32_t>> beats; // label, tick read back by label
    friend bool operator==(const BarView&, const BarView&) = default;
    // Lets gtest print whole bars when a comparison fails.
    friend std::ostream& operator<<(std::ostream& out, const BarView& b)
    {
        out << b.name << "@" << b.tick << "[";
        for (const auto& [label, tick] : b.beats) {
            out << label << ":" << tick << " ";
        }
        return out << "]";
    }
};

std::vector<BarView> Bars(const BarsBeatsEventSequence& sequence)
{
    std::vector<BarView> bars;
    for (std::size_t i = 0; i < sequence.GetBarCount(); ++i) {
        const TL::BarRecord bar = sequence.GetBar(i);
        BarView view { bar.GetName(), bar.GetTick(), {} };
        for (std::size_t b = 0; b < bar.GetBeatCount(); ++b) {
            view.beats.emplace_back(bar.GetBeatLabel(b), bar.GetBeatTick(bar.GetBeatLabel(b)));
        }
        bars.push_back(view);
    }
    return bars;
}

// Entries: (tick, bar label, beat number).
std::vector<TL::BarsBeats> Entries(std::initializer_list<std::tuple<std::uint32_t, const char*, int>> list)
{
    // Each tuple becomes one entry, in the order given.
    std::vector<TL::BarsBeats> entries;
    for (const auto& [tick, bar, beat] : list) {
        entries.emplace_back(tick, bar, beat);
    }
    return entries;
}

struct BuildCase {
    const char* what;
    std::vector<TL::BarsBeats> entries;
    std::vector<BarView> bars;
};

TEST(BarsBeatsSequence, BuildsBarsFromTheBeats)
{
    const BuildCase cases[] = {
        { "empty", {}, {} },
        { "two bars",
            Entries({ { 0, "1", 1 }, { 480, "1", 2 }, { 960, "1", 3 }, { 1440, "1", 4 }, { 1920, "2", 1 },
                { 2400, "2", 2 }, { 2880, "2", 3 } }),
            { { "1", 0, { { "1", 0 }, { "2", 480 }, { "3", 960 }, { "4", 1440 } } },
                { "2", 1920, { { "1", 1920 }, { "2", 2400 }, { "3", 2880 } } } } },
        { "beats before the first downbeat make a pickup bar named by their label",
            Entries({ { 0, "0", 3 }, { 480, "0", 4 }, { 960, "1", 1 }, { 1440, "1", 2 } }),
            { { "0", 0, { { "3", 0 }, { "4", 480 } } }, { "1", 960, { { "1", 960 }, { "2", 1440 } } } } },
        { "a pickup bar stands at its first beat", Entries({ { 240, "0", 3 }, { 960, "1", 1 } }),
            { { "0", 240, { { "3", 240 } } }, { "1", 960, { { "1", 960 } } } } },
        { "names are the downbeat's label", Entries({ { 0, "12", 1 }, { 100, "12A", 1 }, { 200, "13", 1 } }),
            { { "12", 0, { { "1", 0 } } }, { "12A", 100, { { "1", 100 } } },
                { "13", 200, { { "1", 200 } } } } },
        { "a later downbeat on an earlier bar's tick replaces that bar in place",
            Entries({ { 0, "1", 1 }, { 480, "2", 1 }, { 0, "3", 1 }, { 100, "3", 2 } }),
            { { "3", 0, { { "1", 0 }, { "2", 100 } } }, { "2", 480, { { "1", 480 } } } } },
        { "a repeated beat label keeps the latest tick",
            Entries({ { 0, "1", 1 }, { 480, "1", 2 }, { 960, "1", 2 } }),
            { { "1", 0, { { "1", 0 }, { "2", 960 }, { "2", 960 } } } } },
    };
    for (const BuildCase& c : cases) {
        const BarsBeatsEventSequence sequence(c.entries);
        EXPECT_EQ(Bars(sequence), c.bars) << c.what;
        EXPECT_EQ(sequence.GetBarCount(), c.bars.size()) << c.what;
        // The event count and iteration give the entries as given, duplicates and replaced bars
        // included, not the bars.
        EXPECT_EQ(sequence.GetEventCount(), c.entries.size()) << c.what;
        EXPECT_EQ(std::vector<TL::BarsBeats>(sequence.begin(), sequence.end()), c.entries) << c.what;
    }
}

TEST(BarsBeatsSequence, TwoDownbeatsInARowOnOneTickAreRefused)
{
    try {
        // Unlike the replace case, the second downbeat on tick 480 directly follows another on
        // that tick, and construction throws.
        BarsBeatsEventSequence sequence(Entries({ { 0, "1", 1 }, { 480, "2", 1 }, { 480, "3", 1 } }));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "barBeat with duplicate tick index.");
    }
}

TEST(BarsBeatsSequence, UnknownBeatLabelIsOutOfRange)
{
    const BarsBeatsEventSequence sequence(Entries({ { 0, "1", 1 }, { 480, "1", 2 } }));
    try {
        sequence.GetBar(0).GetBeatTick("3");
        FAIL();
    } catch (const std::out_of_range& e) {
        // The beat lookup passes on the map's own out_of_range message.
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }
}

TEST(BarsBeatsSequence, NearestBeatTiesToTheEarlierBeat)
{
    struct Case {
        std::vector<TL::BarsBeats> entries;
        std::uint32_t tick;
        std::uint32_t nearest;
    };
    const auto two = Entries({ { 0, "1", 1 }, { 480, "1", 2 } });
    const auto late = Entries({ { 960, "1", 1 }, { 1440, "1", 2 }, { 1920, "1", 3 } });
    // Ties go to the earlier beat: 240 lies midway between 0 and 480 and gives 0, while 241 gives
    // 480. An empty sequence gives 0. Ticks before the first beat give the first beat, and ticks
    // past the last give the last.
    const Case cases[] = {
        { {}, 0, 0 },
        { {}, 1000, 0 },
        { two, 240, 0 },
        { two, 241, 480 },
        { two, 239, 0 },
        { two, 480, 480 },
        { two, 0, 0 },
        { two, 5000, 480 },
        { late, 0, 960 },
        { late, 1200, 960 },
        { late, 1201, 1440 },
        { late, 1919, 1920 },
        { late, 0xFFFFFFFF, 1920 },
        { Entries({ { 100, "1", 1 } }), 7, 100 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BarsBeatsEventSequence(c.entries).GetNearestBeatTick(c.tick), c.nearest)
            << c.tick << " over " << c.entries.size() << " beats";
    }
}

TEST(BarsBeatsSequence, BinaryFormIsCodeCountAndTheEntriesAsInMemory)
{
    // Each entry is 16 bytes: a 4-byte tick, the label NUL-padded to 8 bytes, and a 4-byte beat.
    // They follow the code byte and a 4-byte count, in the little-endian order the expected bytes
    // assume: 1 + 4 + 2 × 16 = 37 bytes.
    const BarsBeatsEventSequence sequence(Entries({ { 0x01020304, "12A", 1 }, { 0x0A0B0C0D, "12A", 2 } }));
    std::ostringstream out;
    sequence.Write(out);
    const std::vector<unsigned char> expected {
        TL::BarsBeats::evt_code,
        2,
        0,
        0,
        0,
        0x04,
        0x03,
        0x02,
        0x01,
        '1',
        '2',
        'A',
        0,
        0,
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        0x0D,
        0x0C,
        0x0B,
        0x0A,
        '1',
        '2',
        'A',
        0,
        0,
        0,
        0,
        0,
        2,
        0,
        0,
        0,
    };
    const std::string bytes = out.str();
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);

    std::ostringstream empty;
    BarsBeatsEventSequence().Write(empty);
    // An empty sequence writes only the code byte and a zero count. The length 5 is given because
    // the literal holds NULs.
    EXPECT_EQ(empty.str(), std::string("\x62\0\0\0\0", 5));
}

TEST(BarsBeatsSequence, TextDescribesAndListsTheEntries)
{
    const BarsBeatsEventSequence sequence(Entries({ { 0, "1", 1 }, { 480, "1", 2 } }));
    EXPECT_EQ(sequence.GetEventCode(), 0x62);

    std::ostringstream line;
    sequence.Describe(line);
    EXPECT_EQ(line.str(), "Sequence(code=0x62, event count = 2)");

    std::ostringstream listing;
    // The header is indented by the given number of tabs, and each entry line by one more.
    sequence.Print(listing, 2);
    EXPECT_EQ(listing.str(),
        "\t\tSequence(code=0x62, event count = 2)\n"
        "\t\t\tbar 1 beat 1 tick 0\n"
        "\t\t\tbar 1 beat 2 tick 480\n");

    std::ostringstream target;
    {
        // Both calls write through a CoutBuffer wrapped around `target`, which is read only after
        // the buffer's block has ended. Depth 0 leaves the header unindented and gives each entry
        // one tab.
        kit::CoutBuffer buffer(target);
        sequence.Describe(buffer);
        buffer << "|";
        sequence.Print(buffer, 0);
    }
    EXPECT_EQ(target.str(),
        "Sequence(code=0x62, event count = 2)|Sequence(code=0x62, event count = 2)\n"
        "\tbar 1 beat 1 tick 0\n"
        "\tbar 1 beat 2 tick 480\n");
}

TEST(BarsBeatsSequence, DescriptionNamesTheEditKindOfItsCode)
{
    // Some codes add an edit kind before "Sequence". Any other code prints plain "Sequence" with
    // lowercase hex.
    EXPECT_EQ(cmn::DescribeSequence('B', 3), "CutSequence(code=0x42, event count = 3)");
    EXPECT_EQ(cmn::DescribeSequence('@', 0), "VampSequence(code=0x40, event count = 0)");
    EXPECT_EQ(cmn::DescribeSequence(0xAB, 1), "Sequence(code=0xab, event count = 1)");
}

TEST(BarsBeatsSequence, IsMadeFromTheSequenceThePlayerGives)
{
    const TL::TimelineSequence<TL::BarsBeats> given(
        Entries({ { 0, "1", 1 }, { 480, "1", 2 }, { 960, "2", 1 } }));
    // The sequence is given through its SequenceTemplate base, and its entries are copied
    // unchanged.
    const cmn::SequenceTemplate<TL::BarsBeats>& base = given;
    const BarsBeatsEventSequence sequence(base);
    EXPECT_EQ(sequence.GetBarCount(), 2u);
    EXPECT_EQ(sequence.GetEntries(), given.GetEntries());

    // A null base gives an empty sequence: no bars, and 0 as the nearest beat of any tick.
    const BarsBeatsEventSequence none(static_cast<const cmn::SequenceTemplate<TL::BarsBeats>*>(nullptr));
    EXPECT_EQ(none.GetBarCount(), 0u);
    EXPECT_EQ(none.GetNearestBeatTick(100), 0u);
}

} // namespace
