/*
 * Checks the repairs a changelog gets when it is loaded against a show. Inverted loop events are
 * turned round, click edits that do not fit their meter are reset to quarter notes, and tempo
 * scales that will not play as they read are only warned about. Each test builds its own changelog
 * with Add, runs a query against the shared two-song Show, and compares both the returned
 * sentences and the events left in the log. RepairChangeLogOnLoad runs all three repairs, and its
 * getters join the sentences into the notices. Number signs are global state, so the test that
 * sets Arabic signs restores the defaults when it ends.
 */
#include "QueriesFixture.h"

#include <mivo_player_core/queries/ClickEditRepair.h>
#include <mivo_player_core/queries/InvertedLoops.h>
#include <mivo_player_core/queries/LoadRepairs.h>
#include <mivo_player_core/queries/TempoScaleWarnings.h>

#include <kit/Path.h>
#include <kit/SentenceNumbers.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivo_ext::queries;
using queries_test::MeterAt;

namespace {

// Song 1: four bars of 4/4 (bar n starts at (n - 1) * 1920, the song ends at
// 7680). Song 2: four bars of 3/4.
const mivo_midi::ShowData& Show()
{
    // Built once on first call and shared by every test. Song 1 has 480 ticks a quarter and 1920 a
    // bar. Song 2 has three quarters to the bar, so 1440 ticks, and its four bars end at 5760.
    static const mivo_midi::ShowData show = [] {
        queries_test::SongShape threeFour;
        threeFour.number = "2";
        threeFour.meters = { MeterAt(0, 3, 4) };
        threeFour.endTick = 4 * 1440;
        return queries_test::MakeShow({ {}, threeFour });
    }();
    return show;
}

// SongLog::Add hands back the stored event through a base reference; the cast lets callers chain
// setters of the concrete kind, such as SetVersionTarget. The song's log is added first when the
// changelog has none, as song 99 below needs.
template <typename Event>
Event& Add(CL::ChangeLog& changelog, const std::string& song, std::unique_ptr<Event> e)
{
    return static_cast<Event&>(changelog.GetOrAddSongLog(song).Add(std::move(e)));
}

TEST(InvertedLoops, LoopEventsAreTurnedRoundAndDescribed)
{
    CL::ChangeLog changelog;
    Add(changelog, "1", std::make_unique<CL::Vamp>(5760, 3840, "VAMP4", 0));
    Add(changelog, "1", std::make_unique<CL::Repeat>(3840, 1920, "REPEAT3", 2));
    Add(changelog, "1", std::make_unique<CL::Cut>(1920, 1920, "CUT2", 0)); // no length: nothing to turn
    Add(changelog, "1", std::make_unique<CL::Fermata>(7000, 1000, "SKIP4", 0));
    Add(changelog, "1", std::make_unique<CL::Transpose>(3840, 1920, "TRANSPOSE3", 2)); // no loop event
    // A version target does not keep a loop event from being fixed: CUT3 targets version 2 and is
    // still turned round.
    Add(changelog, "1", std::make_unique<CL::Cut>(4000, 2000, "CUT3", 0)).SetVersionTarget(2);
    Add(changelog, "99", std::make_unique<CL::Cut>(500, 100, "CUT1", 0)); // a song the show lacks

    // Sentences follow the old start ticks: REPEAT3 at 3840, CUT3 at 4000, VAMP4 at 5760, SKIP4 at
    // 7000, then song 99. Off-beat ticks read as an offset from a beat. For example, 7000 is 1240
    // ticks into bar 4, which is two beats of 480 and 280 over, so it reads bar 4 beat 3 + 280
    // ticks. Song 99, absent from the show, is written in plain ticks.
    const std::vector<std::string> fixes = FixInvertedLoopEvents(changelog, Show());
    EXPECT_EQ(fixes,
        (std::vector<std::string> {
            "Song 1: the repeat \"REPEAT3\" ended at bar 2 beat 1, before its start at bar 3 beat 1; it now "
            "runs "
            "from bar 2 beat 1 to bar 3 beat 1.",
            "Song 1: the cut \"CUT3\" ended at bar 2 beat 1 + 80 ticks, before its start at bar 3 beat 1 + "
            "160 "
            "ticks; it now runs from bar 2 beat 1 + 80 ticks to bar 3 beat 1 + 160 ticks.",
            "Song 1: the vamp \"VAMP4\" ended at bar 3 beat 1, before its start at bar 4 beat 1; it now runs "
            "from "
            "bar 3 beat 1 to bar 4 beat 1.",
            "Song 1: the skip \"SKIP4\" ended at bar 1 beat 3 + 40 ticks, before its start at bar 4 beat 3 + "
            "280 "
            "ticks; it now runs from bar 1 beat 3 + 40 ticks to bar 4 beat 3 + 280 ticks.",
            "Song 99: the cut \"CUT1\" ended at tick 100, before its start at tick 500; it now runs from "
            "tick 100 "
            "to tick 500.",
        }));

    // The log now lists its events by start. The fixed events have start and end swapped, and the
    // untouched CUT2 and TRANSPOSE3 are as they were.
    const CL::SongLog& log = *changelog.FindSongLog("1");
    std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>> now;
    for (const cmn::MivoEvent* e : log.GetEvents()) {
        now.emplace_back(e->EventId(), e->start(), e->end());
    }
    EXPECT_EQ(now,
        (std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>> { { "SKIP4", 1000, 7000 },
            { "CUT2", 1920, 1920 }, { "REPEAT3", 1920, 3840 }, { "CUT3", 2000, 4000 },
            { "TRANSPOSE3", 3840, 1920 }, { "VAMP4", 3840, 5760 } }));
    // Swapping the ends keeps the rest of each event, such as its int value and its version
    // target.
    EXPECT_EQ(log.FindEvent(CL::Repeat::kCode, "REPEAT3")->int_value(), 2);
    EXPECT_EQ(log.FindEvent(CL::Cut::kCode, "CUT3")->VersionTarget(), 2);
    // A second pass finds nothing left to turn, so the repair can run on each load without
    // repeating its sentences.
    EXPECT_TRUE(FixInvertedLoopEvents(changelog, Show()).empty());
}

TEST(InvertedLoops, AFixedVampCanBeEditedAgain)
{
    // Held in a shared_ptr because Editor takes one; the second editor works on this very log, so
    // it sees the repair.
    auto changelog = std::make_shared<CL::ChangeLog>();
    Add(*changelog, "1", std::make_unique<CL::Vamp>(5760, 3840, "VAMP4", 0));
    {
        // This editor holds a copy, so its refused int value edit on the inverted vamp leaves
        // *changelog as it was for the repair below.
        CL::Editor editor(std::make_shared<CL::ChangeLog>(*changelog));
        editor.SelectSongLogForEditing("1");
        EXPECT_THROW(
            editor.EditEventIntValue(*changelog->FindSongLog("1")->GetVamps().front(), 3), CL::EditorError);
    }
    FixInvertedLoopEvents(*changelog, Show());
    CL::Editor editor(changelog);
    editor.SelectSongLogForEditing("1");
    const cmn::MivoEvent& vamp = *changelog->FindSongLog("1")->GetVamps().front();
    // Once turned round, the same vamp takes the edit, and the returned event carries the new
    // value.
    EXPECT_EQ(editor.EditEventIntValue(vamp, 3).int_value(), 3);
}

TEST(ClickEdits, ResolutionsThatDoNotFitTakeTheScoresClick)
{
    CL::ChangeLog changelog;
    Add(changelog, "1", std::make_unique<CL::Click>(1920, 3840, "CLICK2", 6));
    Add(changelog, "1", std::make_unique<CL::Click>(3840, 5760, "CLICK3", 5));
    Add(changelog, "1", std::make_unique<CL::Click>(5760, 7680, "CLICK4", 8)); // fits
    Add(changelog, "1", std::make_unique<CL::Click>(5760, 1920, "CLICK5", 6)); // inverted: no region
    Add(changelog, "2", std::make_unique<CL::Click>(0, 2880, "CLICK1", 2));
    // Song 99 is not in the show, so its click keeps 6 and gets no sentence.
    Add(changelog, "99", std::make_unique<CL::Click>(0, 1920, "CLICK1", 6));

    // Every unfit or unknown value falls back to 4, written as a quarter note. The value 6, a
    // dotted quarter, fails in 4/4, and 2, a half note, fails in song 2's 3/4. With that song's
    // 1440-tick bars, its region from 0 to 2880 reads bar 1 beat 1 to bar 3 beat 1.
    EXPECT_EQ(FixClickEdits(changelog, Show()),
        (std::vector<std::string> {
            "Song 1, bar 2 beat 1 to bar 3 beat 1: a click on every dotted quarter note does not fit the "
            "time "
            "signature there; it now clicks on every quarter note.",
            "Song 1, bar 3 beat 1 to bar 4 beat 1: the click resolution 5 is none the player knows; it now "
            "clicks "
            "on every quarter note.",
            "Song 2, bar 1 beat 1 to bar 3 beat 1: a click on every half note does not fit the time "
            "signature "
            "there; it now clicks on every quarter note.",
        }));
    auto value = [&](const std::string& song, const std::string& id) {
        return changelog.FindSongLog(song)->FindEvent(CL::Click::kCode, id)->int_value();
    };
    EXPECT_EQ(value("1", "CLICK2"), 4);
    EXPECT_EQ(value("1", "CLICK3"), 4);
    EXPECT_EQ(value("1", "CLICK4"), 8);
    EXPECT_EQ(value("1", "CLICK5"), 6);
    EXPECT_EQ(value("2", "CLICK1"), 4);
    EXPECT_EQ(value("99", "CLICK1"), 6);
}

// One row of the parameterised tempo scale test: the region and factor of a single TempoScale in
// song 1, its version target, and the one sentence expected, if any.
struct ScaleCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t end;
    double factor;
    // A target of 2 marks the scale for the sibling product only, and the last row shows that such
    // a scale raises no warning even at 0%.
    int target;
    std::string expected; // empty: no warning
};

class TempoScales : public testing::TestWithParam<ScaleCase> { };

// Factors of zero, below zero or NaN cannot be played, and the region keeps its tempo. Factors
// outside 25% to 400% play as written. A scale ending at or before its start has no effect, and so
// has one lying from the song's end on.
TEST_P(TempoScales, WarnWhenAScaleWillNotPlayAsItReads)
{
    const ScaleCase& c = GetParam();
    CL::ChangeLog changelog;
    Add(changelog, "1", std::make_unique<CL::TempoScale>(c.start, c.end, "TEMPO", c.factor))
        .SetVersionTarget(c.target);
    const auto warnings = FindTempoScaleWarnings(changelog, Show());
    // An empty expected string stands for no warning, so the result must then be an empty list
    // rather than one empty sentence.
    EXPECT_EQ(
        warnings, c.expected.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.expected });
}

// Past the end, positions count on from bar 4 beat 4 at 7200, so 7680 reads + 480 ticks and 9000
// reads + 1800 ticks, and 0.875 is written 87.5%. The name field becomes each case's test name, so
// names must be unique and use only letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Factors, TempoScales,
    testing::Values(ScaleCase { "Fine", 1920, 3840, 0.9, 0, "" },
        ScaleCase { "Zero", 1920, 3840, 0.0, 0,
            "Song 1, bar 2 beat 1 to bar 3 beat 1: the tempo scale of 0% cannot be played; the region keeps "
            "its "
            "own tempo." },
        ScaleCase { "Negative", 0, 1920, -0.5, 0,
            "Song 1, bar 1 beat 1 to bar 2 beat 1: the tempo scale of -50% cannot be played; the region "
            "keeps its "
            "own tempo." },
        ScaleCase { "NotANumber", 0, 1920, std::numeric_limits<double>::quiet_NaN(), 0,
            "Song 1, bar 1 beat 1 to bar 2 beat 1: the tempo scale of an unreadable amount cannot be played; "
            "the "
            "region keeps its own tempo." },
        ScaleCase { "TooFast", 1920, 3840, 5.0, 0,
            "Song 1, bar 2 beat 1 to bar 3 beat 1: the tempo scale of 500% lies outside the 25% to 400% that "
            "edits "
            "allow; it is played as it is." },
        ScaleCase { "TooSlow", 1920, 3840, 0.2, 0,
            "Song 1, bar 2 beat 1 to bar 3 beat 1: the tempo scale of 20% lies outside the 25% to 400% that "
            "edits "
            "allow; it is played as it is." },
        ScaleCase { "EdgesOfTheRange", 1920, 3840, 4.0, 0, "" },
        ScaleCase { "Inverted", 3840, 1920, 0.9, 0,
            "Song 1, bar 3 beat 1 to bar 2 beat 1: the tempo scale of 90% ends at or before its start and "
            "has no "
            "effect." },
        ScaleCase { "PastTheEnd", 7680, 9000, 0.9, 0,
            "Song 1, bar 4 beat 4 + 480 ticks to bar 4 beat 4 + 1800 ticks: the tempo scale of 90% lies past "
            "the "
            "end of the song and has no effect." },
        ScaleCase { "Decimal", 7680, 9000, 0.875, 0,
            "Song 1, bar 4 beat 4 + 480 ticks to bar 4 beat 4 + 1800 ticks: the tempo scale of 87.5% lies "
            "past the end of the song and has no effect." },
        ScaleCase { "SiblingProductOnly", 1920, 3840, 0.0, 2, "" }),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(TempoScales, OverlappingScalesAreNoWarning)
{
    CL::ChangeLog changelog;
    Add(changelog, "1", std::make_unique<CL::TempoScale>(0, 7680, "TEMPO1", 0.8));
    Add(changelog, "1", std::make_unique<CL::TempoScale>(1920, 3840, "TEMPO2", 0.9));
    // Both scales lie inside the song and within range; one sitting inside the other is not itself
    // a warning.
    EXPECT_TRUE(FindTempoScaleWarnings(changelog, Show()).empty());
}

TEST(LoadRepairs, NoticesCarryAnIntroductionAndOneSentenceALine)
{
    CL::ChangeLog changelog;
    Add(changelog, "1", std::make_unique<CL::Vamp>(5760, 3840, "VAMP4", 0));
    Add(changelog, "1", std::make_unique<CL::Cut>(3840, 1920, "CUT3", 0));
    Add(changelog, "1", std::make_unique<CL::Click>(1920, 3840, "CLICK2", 6));
    Add(changelog, "1", std::make_unique<CL::TempoScale>(1920, 3840, "TEMPO2", 5.0));

    // The inverted VAMP4 and CUT3 each give a loop sentence, the dotted-quarter CLICK2 a click
    // change, and the 500% TEMPO2 a tempo warning.
    const LoadRepairs repairs = RepairChangeLogOnLoad(changelog, Show());
    EXPECT_EQ(GetInvertedLoopEventCount(repairs), 2);
    // Loop sentences are joined by single newlines and have no introduction.
    EXPECT_EQ(GetInvertedLoopEventDescription(repairs),
        repairs.invertedLoopFixes.at(0) + "\n" + repairs.invertedLoopFixes.at(1));
    // Click and tempo notices open with an introduction and a blank line before their sentences;
    // the tempo introduction ends with a colon.
    EXPECT_EQ(GetModifiedClickEditLog(repairs),
        "Some click edits did not fit the time signature where they lie and were changed. Please check that "
        "they "
        "click as you expect.\n\n"
            + repairs.clickEditChanges.at(0));
    EXPECT_EQ(GetTempoScaleWarnings(repairs),
        "Some tempo scale edits will not play as they read:\n\n" + repairs.tempoScaleWarnings.at(0));
}

// The signs a window of an Egyptian Arabic desktop sets, for the length of a
// test.
class ArabicSigns {
public:
    // Writes the digits, the decimal sign, the percent sign and the mark that follows each number
    // into the global sentence_numbers state. Every sentence built while the object lives uses
    // these signs.
    ArabicSigns()
    {
        kit::sentence_numbers::Signs signs;
        for (int d = 0; d < 10; ++d) {
            // U+0660 ARABIC-INDIC DIGIT ZERO onwards: 0xD9 0xA0 + d in UTF-8.
            signs.digits[static_cast<std::size_t>(d)] = std::string { '\xD9', static_cast<char>(0xA0 + d) };
        }
        signs.decimalSign = "\xD9\xAB";
        signs.percentSign = "\xD9\xAA";
        signs.afterNumber = "\xE2\x80\x8E";
        kit::sentence_numbers::SetSigns(signs);
    }
    // Setting value-initialised Signs on destruction hands later tests the default signs again.
    // Copying is deleted so that each object resets the signs only once.
    ~ArabicSigns() { kit::sentence_numbers::SetSigns({}); }
    ArabicSigns(const ArabicSigns&) = delete;
    ArabicSigns& operator=(const ArabicSigns&) = delete;
};

// The numbers the notices write come in the set signs, each followed by its
// mark; ids and the words around stay as they are.
TEST(LoadRepairs, NoticesWriteTheirNumbersInTheSetSigns)
{
    // Must live until the sentences are built, since the signs are read then.
    const ArabicSigns arabic;
    CL::ChangeLog changelog;
    // CUT3 gives a loop sentence with tick offsets, and TEMPO2 a past-the-end warning with a
    // decimal percentage, so digits, the decimal sign and the percent sign all appear.
    Add(changelog, "1", std::make_unique<CL::Cut>(4000, 2000, "CUT3", 0));
    Add(changelog, "1", std::make_unique<CL::TempoScale>(7680, 9000, "TEMPO2", 0.875));
    const LoadRepairs repairs = RepairChangeLogOnLoad(changelog, Show());
    const std::string mark = "\xE2\x80\x8E";
    // Rewrites a Latin number in the set signs. Each digit becomes its two-byte Arabic-Indic form,
    // and '.' and '%' become their signs. One mark then follows the whole number, so "87.5%" gets
    // a single mark after its percent sign.
    const auto digits = [&mark](const std::string& latin) {
        std::string written;
        for (const char c : latin) {
            written += c >= '0' && c <= '9' ? std::string { '\xD9', static_cast<char>(0xA0 + (c - '0')) }
                : c == '.'                  ? std::string("\xD9\xAB")
                : c == '%'                  ? std::string("\xD9\xAA")
                                            : std::string(1, c);
        }
        return written + mark;
    };
    // Only numbers change: the id CUT3 keeps its Latin digit, and the words and quotes stay as in
    // the Latin sentence.
    EXPECT_EQ(repairs.invertedLoopFixes,
        (std::vector<std::string> { "Song " + digits("1") + ": the cut \"CUT3\" ended at bar " + digits("2")
            + " beat " + digits("1") + " + " + digits("80") + " ticks, before its start at bar " + digits("3")
            + " beat " + digits("1") + " + " + digits("160") + " ticks; it now runs from bar " + digits("2")
            + " beat " + digits("1") + " + " + digits("80") + " ticks to bar " + digits("3") + " beat "
            + digits("1") + " + " + digits("160") + " ticks." }));
    EXPECT_EQ(repairs.tempoScaleWarnings,
        (std::vector<std::string> { "Song " + digits("1") + ", bar " + digits("4") + " beat " + digits("4")
            + " + " + digits("480") + " ticks to bar " + digits("4") + " beat " + digits("4") + " + "
            + digits("1800") + " ticks: the tempo scale of " + digits("87.5%")
            + " lies past the end of the song and has no effect." }));
}

TEST(LoadRepairs, TheDemoShowsChangelogNeedsNone)
{
    // DemoShowFolder is empty when the build carries no demo show, and the test is skipped then.
    if (queries_test::DemoShowFolder().empty()) {
        GTEST_SKIP() << "this build has no demo show";
    }
    const std::string folder = queries_test::DemoShowFolder();
    const auto show = mivo_midi::ShowDataReader::Read(folder);
    CL::ChangeLog changelog(
        kit::path::Join(folder, "Lantern Street-1.0.logdata"), kit::path::Join(folder, "show.key"));
    // The copy taken before the repair lets the last check show that the log itself is unchanged,
    // not only that no sentence was reported.
    const CL::ChangeLog before = changelog;
    const LoadRepairs repairs = RepairChangeLogOnLoad(changelog, show);
    EXPECT_EQ(GetInvertedLoopEventCount(repairs), 0);
    EXPECT_EQ(GetInvertedLoopEventDescription(repairs), "");
    EXPECT_EQ(GetModifiedClickEditLog(repairs), "");
    EXPECT_EQ(GetTempoScaleWarnings(repairs), "");
    EXPECT_EQ(changelog, before);
}

} // namespace
