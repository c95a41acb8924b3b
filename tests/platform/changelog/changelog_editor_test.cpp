/*
 * Drives CL::Editor through the actions a user takes on a song's events and checks the events that
 * result, the codes reported for the last action, undo and redo history, refusals and their
 * messages, suggested ids and bar/beat lookups. Most tests share the EditorTest fixture, whose
 * editor knows two 50-bar 4/4 songs and has song 1 selected. Events are compared through their
 * Describe text in the order the song log holds them. Steps and refusals are tables of cases run
 * in turn, each under SCOPED_TRACE so that a failure names its case.
 */
#include "ChangeLogTestSupport.h"

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/SongLog.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace changelog_test;

namespace {

class EditorTest : public ::testing::Test {
protected:
    // Both songs get geometry so edits are checked against a 96000-tick extent; song 1 is selected
    // because edits go only to the selected song.
    void SetUp() override
    {
        editor.SetSongGeometry("1", FourFourSong());
        editor.SetSongGeometry("2", FourFourSong());
        editor.SelectSongLogForEditing("1");
    }

    // The expected lists in these tests order events by start tick, so a move can change an
    // event's place in this list.
    std::vector<std::string> Song1() const { return DescribeSong(editor.GetChangeLog(), "1"); }

    CL::Editor editor;
};

TEST_F(EditorTest, EditingStepsGiveTheseEventsAndEditedCodes)
{
    // The tools keep the copy they were opened with and pass it again after the
    // stored event has changed: the editor must find it by kind and id.
    const CL::Cut cutAsCreated(1920, 3840, "", 0);
    // Its ticks match the cut as first added, yet after the move to 5760 it must still find the
    // stored cut through kind 'B' and this id.
    const CL::Cut cutCopy(1920, 3840, "CUT2", 0); // the id the editor suggests at bar 2
    const CL::Vamp vampCopy(3840, 7680, "V1", 2);
    const CL::Marker markerCopy(960, "M1", "Intro");

    struct Step {
        const char* name;
        std::function<std::vector<int>()> run; // the codes an undo or redo reports
        std::vector<std::string> events;
        // Codes of the last history action, as event chars widened to int: here 'B' for a cut, '@'
        // for a vamp, 'E' for a marker and 'D' for a tempo scale.
        std::vector<int> editedCodes;
    };
    // Wraps a plain edit so that every step has the same signature; the empty result tells the
    // loop not to compare reported codes.
    auto edit = [](auto f) {
        return [f]() {
            f();
            return std::vector<int> {};
        };
    };
    // Undo and Redo return the action they applied; GetAffectedCodes turns it into the codes
    // compared with editedCodes.
    auto undo = [&] { return CL::GetAffectedCodes(editor.Undo()); };
    auto redo = [&] { return CL::GetAffectedCodes(editor.Redo()); };
    // Steps build on each other: the undos walk back through delete, rename, count and move in
    // reverse, and the final add after a redo drops the remaining redo entry, so CanRedo is false
    // at the end.
    const std::vector<Step> steps = {
        { "add a cut without an id", edit([&] { editor.AddEvent(cutAsCreated); }), { "B CUT2 1920-3840 0" },
            { 'B' } },
        { "add a vamp", edit([&] { editor.AddEvent(vampCopy); }),
            { "B CUT2 1920-3840 0", "@ V1 3840-7680 2" }, { '@' } },
        { "add a marker", edit([&] { editor.AddEvent(markerCopy); }),
            { "E M1 960 Intro", "B CUT2 1920-3840 0", "@ V1 3840-7680 2" }, { 'E' } },
        { "move the cut behind the vamp", edit([&] { editor.EditEventStartEndValues(cutCopy, 5760, 9600); }),
            { "E M1 960 Intro", "@ V1 3840-7680 2", "B CUT2 5760-9600 0" }, { 'B' } },
        { "vamp count through the pre-edit copy", edit([&] { editor.EditEventIntValue(vampCopy, 0); }),
            { "E M1 960 Intro", "@ V1 3840-7680 0", "B CUT2 5760-9600 0" }, { '@' } },
        { "rename the marker", edit([&] { editor.EditEventStringValue(markerCopy, "Verse"); }),
            { "E M1 960 Verse", "@ V1 3840-7680 0", "B CUT2 5760-9600 0" }, { 'E' } },
        { "delete the vamp", edit([&] { editor.DeleteEvent(vampCopy); }),
            { "E M1 960 Verse", "B CUT2 5760-9600 0" }, { '@' } },
        { "undo the delete", undo, { "E M1 960 Verse", "@ V1 3840-7680 0", "B CUT2 5760-9600 0" }, { '@' } },
        { "undo the rename", undo, { "E M1 960 Intro", "@ V1 3840-7680 0", "B CUT2 5760-9600 0" }, { 'E' } },
        { "undo the count", undo, { "E M1 960 Intro", "@ V1 3840-7680 2", "B CUT2 5760-9600 0" }, { '@' } },
        { "undo the move", undo, { "E M1 960 Intro", "B CUT2 1920-3840 0", "@ V1 3840-7680 2" }, { 'B' } },
        { "redo the move", redo, { "E M1 960 Intro", "@ V1 3840-7680 2", "B CUT2 5760-9600 0" }, { 'B' } },
        { "a new edit drops the redo", edit([&] { editor.AddEvent(CL::TempoScale(0, 1920, "T1", 0.9)); }),
            { "D T1 0-1920 0.9", "E M1 960 Intro", "@ V1 3840-7680 2", "B CUT2 5760-9600 0" }, { 'D' } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        std::vector<int> reported = step.run();
        EXPECT_EQ(Song1(), step.events);
        EXPECT_EQ(editor.GetEditedCodes(), step.editedCodes);
        // Only undo and redo return codes; they must name the same kinds as GetEditedCodes.
        if (!reported.empty()) {
            EXPECT_EQ(reported, step.editedCodes);
        }
    }
    EXPECT_TRUE(editor.CanUndo());
    EXPECT_FALSE(editor.CanRedo());
}

TEST_F(EditorTest, WithoutHistoryTheEditorSaysThereIsNoAction)
{
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.CanRedo());
    // With an empty history, even asking for the last action's codes throws, not just undo and
    // redo.
    EXPECT_THROW(editor.GetEditedCodes(), CL::EditorHistoryNoActionError);
    EXPECT_THROW(editor.Undo(), CL::EditorHistoryNoActionError);
    EXPECT_THROW(editor.Redo(), CL::EditorHistoryNoActionError);
    // Callers that catch the editor's errors in general catch this one too.
    EXPECT_THROW(editor.Undo(), CL::EditorError);

    // After one add and its undo, GetEditedCodes still reports the undone cut, while a second undo
    // has nothing left.
    editor.AddEvent(CL::Cut(0, 1920, "C", 0));
    editor.Undo();
    EXPECT_EQ(editor.GetEditedCodes(), std::vector<int> { 'B' });
    EXPECT_THROW(editor.Undo(), CL::EditorHistoryNoActionError);
}

// Each case must throw an EditorError whose message holds the phrase and must leave both the
// changelog and the last action's codes as they were.
TEST_F(EditorTest, RefusedEditsSayWhyAndChangeNothing)
{
    editor.AddEvent(CL::Vamp(1920, 3840, "V1", 1));
    editor.AddEvent(CL::Marker(0, "M1", "Top"));
    const CL::Vamp vamp(1920, 3840, "V1", 1);
    const CL::Marker marker(0, "M1", "Top");
    // NaN fails every ordered comparison, so this case checks that a value neither below nor above
    // the bounds is still refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* phrase; // part of the sentence
    };
    // 96001 is one tick past the 96000 end of a 50-bar song, and 94080 (the start of bar 50) to
    // 96001 overruns that end by one tick.
    const std::vector<Case> cases = {
        { "end before start", [&] { editor.AddEvent(CL::Cut(3840, 1920, "C1", 0)); },
            "must end after it starts" },
        { "empty region", [&] { editor.AddEvent(CL::Cut(1920, 1920, "C1", 0)); },
            "must end after it starts" },
        { "past the song's end", [&] { editor.AddEvent(CL::Cut(94080, 96001, "C1", 0)); }, "outside song 1" },
        { "point past the end", [&] { editor.AddEvent(CL::Caesura(96001, "N1", 0)); }, "outside song 1" },
        { "moved past the end", [&] { editor.EditEventStartEndValues(vamp, 1920, 200000); },
            "outside song 1" },
        { "moved to end before start", [&] { editor.EditEventStartEndValues(vamp, 3840, 1920); },
            "must end after" },
        { "left edge past the right", [&] { editor.EditEventStartEndValues(vamp, 5000, 0, true, false); },
            "must end after" },
        { "same kind and id", [&] { editor.AddEvent(CL::Vamp(0, 960, "V1", 1)); },
            "already holds a Vamp \"V1\"" },
        { "control character in id", [&] { editor.AddEvent(CL::Cut(0, 960, "C\n1", 0)); },
            "control characters" },
        { "repeat of zero", [&] { editor.AddEvent(CL::Repeat(0, 960, "R1", 0)); }, "Repeat must lie from 1" },
        { "negative vamp count", [&] { editor.EditEventIntValue(vamp, -1); }, "Vamp must lie from 0" },
        { "tempo factor too small", [&] { editor.AddEvent(CL::TempoScale(0, 960, "T1", 0.1)); },
            "from 0.25 to 4" },
        { "tempo factor not a number", [&] { editor.AddEvent(CL::TempoScale(0, 960, "T1", nan)); },
            "from 0.25" },
        { "transposition too far", [&] { editor.AddEvent(CL::Transpose(0, 960, "X1", 30)); },
            "from -24 to 24" },
        { "OSC message without address",
            [&] {
                // The message "go" lacks the leading '/' that an address such as "/go" has.
                editor.AddEvent(CL::Osc(0, "O1", { "go", "NETWORK0" }));
            },
            "OSC address" },
        { "sound file with a folder",
            [&] {
                CL::SfxProperties sfx;
                // A path that climbs out of its folder; the phrase below shows that only a bare
                // file name is accepted.
                sfx.audioFile = "../../etc/passwd";
                editor.AddEvent(CL::Sfx(0, "Q1", sfx));
            },
            "without a folder" },
        { "text value of a vamp", [&] { editor.EditEventStringValue(vamp, "x"); }, "has no text" },
        { "factor of a marker", [&] { editor.EditEventFloatValue(marker, 1.0); }, "has no factor" },
        { "event not in the changelog", [&] { editor.DeleteEvent(CL::Vamp(1920, 3840, "V9", 1)); },
            "is not in the changelog" },
        { "same id, other kind", [&] { editor.EditEventIntValue(CL::Repeat(1920, 3840, "V1", 1), 2); },
            "is not in the changelog" },
        { "unknown attacca state", [&] { editor.SetAttacca("1", 3); }, "attacca state must be" },
        { "duplicate destination ids",
            [&] {
                // Both destinations use "N0", so they are refused even though their addresses
                // differ.
                editor.UpdateNetworks(
                    { { "A", "N0", "10.0.0.1", 53000, false }, { "B", "N0", "10.0.0.2", 53000, false } });
            },
            "Two OSC destinations" },
        { "destination port zero",
            [&] {
                // Port 0 lies below the accepted range of 1 to 65535.
                editor.UpdateNetworks({ { "A", "N0", "10.0.0.1", 0, false } });
            },
            "from 1 to 65535" },
    };
    // The snapshot is taken after the two setup adds, so every case is compared with the same
    // state.
    const CL::ChangeLog before = editor.GetChangeLog();
    const std::vector<int> codesBefore = editor.GetEditedCodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.edit();
            // Reached only when the edit returned normally.
            ADD_FAILURE() << "the edit was not refused";
        } catch (const CL::EditorError& e) {
            EXPECT_NE(std::string(e.what()).find(c.phrase), std::string::npos) << e.what();
        }
        EXPECT_TRUE(editor.GetChangeLog() == before);
        EXPECT_EQ(editor.GetEditedCodes(), codesBefore);
    }
    // The two setup adds must be the only history entries; a refused edit that left one would keep
    // CanUndo true.
    editor.Undo();
    editor.Undo();
    EXPECT_FALSE(editor.CanUndo()) << "a refused edit left something in the history";
}

// When the geometry labels each beat with a bar and a beat number, refusals place events by bar
// and beat and mention neither ticks nor event ids.
TEST(EditorMessages, WhereTheSongNamesItsBeatsRefusalsSpeakOfBarsAndBeats)
{
    // Song "1" of eight 4/4 bars labelled "1" to "8".
    CL::SongGeometry song = FourFourSong(8);
    // Beat i gets bar label i/4+1 and beat number i%4+1; beat 9 (tick 4320), for example, is bar
    // 3, beat 2.
    for (std::size_t i = 0; i < song.beatTicks.size(); ++i) {
        song.beatBarLabels.push_back(std::to_string(i / 4 + 1));
        song.beatNumbers.push_back(static_cast<int>(i % 4) + 1);
    }
    CL::Editor editor;
    editor.SetSongGeometry("1", song);
    editor.SelectSongLogForEditing("1");
    editor.AddEvent(CL::Vamp(1920, 3840, "VAMP2", 0));

    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* phrase;
    };
    // 4320 is bar 3, beat 2 and 1920 is bar 2, beat 1; 13440 is bar 8, beat 1 and the song ends at
    // 15360, so 16000 runs past bar 8, beat 4.
    const std::vector<Case> cases = {
        { "empty region", [&] { editor.AddEvent(CL::Repeat(0, 0, "REPEAT1", 2)); },
            "The repeat at bar 1, beat 1 must end after it starts" },
        { "end before start", [&] { editor.AddEvent(CL::Cut(3840 + 480, 1920, "CUT3", 0)); },
            "it ends at bar 2, beat 1" },
        { "past the song's end", [&] { editor.AddEvent(CL::Cut(13440, 16000, "CUT8", 0)); },
            "runs from bar 1, beat 1 to the end of bar 8, beat 4" },
        { "same id", [&] { editor.AddEvent(CL::Vamp(0, 960, "VAMP2", 1)); },
            "already holds a vamp at bar 2, beat 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.edit();
            ADD_FAILURE() << "the edit was not refused";
        } catch (const CL::EditorError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.phrase), std::string::npos) << text;
            // Neither raw ticks nor the ids given in the edits may appear in the message.
            EXPECT_EQ(text.find("tick"), std::string::npos) << text;
            EXPECT_EQ(text.find("REPEAT1"), std::string::npos) << text;
            EXPECT_EQ(text.find("VAMP2"), std::string::npos) << text;
        }
    }
}

// An editor with no selected song refuses edits; once a song without geometry is selected, any
// extent is accepted.
TEST_F(EditorTest, NoSongSelectedRefusesEdits)
{
    CL::Editor fresh;
    EXPECT_THROW(fresh.AddEvent(CL::Cut(0, 960, "C1", 0)), CL::EditorError);
    fresh.SelectSongLogForEditing("7");
    EXPECT_NO_THROW(fresh.AddEvent(CL::Cut(0, 960, "C1", 0))); // no geometry: the extent is not checked
}

TEST_F(EditorTest, EventsTheEditDoesNotTouchKeepTheirAddress)
{
    // AddEvent returns a reference to the stored event, and its address is kept to check that
    // later edits neither move nor replace it.
    const cmn::MivoEvent* cut = &editor.AddEvent(CL::Cut(1920, 3840, "C1", 0));
    const cmn::MivoEvent* vamp = &editor.AddEvent(CL::Vamp(5760, 7680, "V1", 2));
    const cmn::MivoEvent* marker = &editor.AddEvent(CL::Marker(0, "M1", "Top"));
    const CL::SongLog* log = editor.GetChangeLog().FindSongLog("1");
    const auto cutsBefore = log->GetCuts();

    // Adding many events grows the song's storage; the events stay where they are.
    for (int i = 0; i < 200; ++i) {
        editor.AddEvent(CL::Caesura(100 + i, "N" + std::to_string(i), 0));
    }
    // At 1000 the vamp starts ahead of the cut, so the log reorders while the event keeps its
    // address.
    editor.EditEventStartEndValues(CL::Vamp(5760, 7680, "V1", 2), 1000, 1500); // moves in front of the cut
    editor.DeleteEvent(CL::Caesura(100, "N0", 0));
    // Undo brings the caesura back and redo removes it again, with the other events' addresses
    // left alone.
    editor.Undo();
    editor.Redo();
    editor.SetAttacca("1", 1);
    editor.UpdateNetworks({ { "Desk", "N0", "10.0.0.1", 53000, false } });

    EXPECT_EQ(log->FindEvent('B', "C1"), cut);
    EXPECT_EQ(log->FindEvent('E', "M1"), marker);
    EXPECT_EQ(cutsBefore.front(), cut);
    EXPECT_EQ(Describe(*cut), "B C1 1920-3840 0");
    EXPECT_EQ(Describe(*marker), "E M1 0 Top");
    // The changed event is changed in place.
    EXPECT_EQ(log->FindEvent('@', "V1"), vamp);
    EXPECT_EQ(Describe(*vamp), "@ V1 1000-1500 2");
}

TEST_F(EditorTest, MovesHonourTheEdgeBeingDragged)
{
    const CL::Repeat repeat(1920, 3840, "R1", 2);
    editor.AddEvent(repeat);
    struct Case {
        bool left, right;
        std::uint32_t start, end;
        const char* expected;
    };
    // left and right name the dragged edge: a dragged edge takes the new tick and the other keeps
    // its current one, and each row starts from the previous row's result.
    const Case cases[] = {
        { false, false, 960, 5000, "A R1 960-5000 2" }, // a whole move takes both
        { true, false, 480, 9999, "A R1 480-5000 2" }, // the left edge: the end stays
        { false, true, 0, 7680, "A R1 480-7680 2" }, // the right edge: the start stays
        { true, true, 1920, 3840, "A R1 1920-3840 2" },
    };
    for (const auto& c : cases) {
        // The repeat copy still carries the first ticks; the stored event is found by kind and id.
        editor.EditEventStartEndValues(repeat, c.start, c.end, c.left, c.right);
        EXPECT_EQ(Song1(), std::vector<std::string> { c.expected });
    }
}

TEST_F(EditorTest, PointEventsHaveNoEnd)
{
    const auto& caesura = editor.AddEvent(CL::Caesura(960, "N1", 0));
    EXPECT_EQ(caesura.end(), 0u);
    editor.EditEventStartEndValues(caesura, 1440, 1440); // as the point tools call it
    EXPECT_EQ(caesura.start(), 1440u);
    // Equal start and end move the point, but no end is stored, so the end and the length stay 0.
    EXPECT_EQ(caesura.end(), 0u);
    EXPECT_EQ(caesura.GetLengthTicks(), 0u);
}

TEST_F(EditorTest, SuggestedIdsAreUniqueAndDeterministic)
{
    // Suggested ids join the kind's name to the number of the bar holding the tick: 1920 starts
    // bar 2, while 1919 is still in bar 1.
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(1920, 'B'), "CUT2");
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(1919, 'B'), "CUT1");
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(1920, '@'), "VAMP2");
    editor.AddEvent(CL::Cut(1920, 3840, "CUT2", 0));
    // CUT2 is held by the cut and CUT2-2 by a marker, so the next cut id at bar 2 skips to CUT2-3;
    // asking twice gives the same id because suggesting reserves nothing.
    editor.AddEvent(CL::Marker(1920, "CUT2-2", "taken by another kind")); // unique across kinds
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(2000, 'B'), "CUT2-3");
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(2000, 'B'), editor.GetSuggestedEventIdAtTick(2000, 'B'));

    editor.SelectSongLogForEditing("9"); // no bars known: a counter
    // Without bar positions, the id takes a per-kind counter from 1 that moves past ids already in
    // use.
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(50000, 'N'), "CAESURA1");
    editor.AddEvent(CL::Caesura(0, "CAESURA1", 0));
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(50000, 'N'), "CAESURA2");
    // 'Z' is not an event code the editor knows, so it throws.
    EXPECT_THROW(editor.GetSuggestedEventIdAtTick(0, 'Z'), CL::EditorError);
}

TEST_F(EditorTest, BarAndBeatLookups)
{
    struct Case {
        std::uint32_t tick;
        std::uint32_t floor;
        std::optional<std::uint32_t> lowerOrZero;
    };
    // The floor is the latest beat at or before the tick, and lowerOrZero is that beat, or 0 when
    // the tick is exactly on a beat; past the end, 200000 falls back to the last beat, 95520 (bar
    // 50, beat 4).
    const Case cases[] = {
        { 0, 0, 0u },
        { 480, 480, 0u },
        { 500, 480, 480u },
        { 1919, 1440, 1440u },
        { 1920, 1920, 0u },
        { 200000, 95520, 95520u },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor.GetBarBeatFloorTick("1", c.tick), c.floor) << c.tick;
        EXPECT_EQ(editor.GetLowerBarBeatTickOrZeroIfExact("1", c.tick), c.lowerOrZero) << c.tick;
    }
    // A song without geometry has no beats: the floor is the tick itself, and the other lookup
    // gives no value.
    EXPECT_EQ(editor.GetBarBeatFloorTick("unknown", 777), 777u);
    EXPECT_EQ(editor.GetLowerBarBeatTickOrZeroIfExact("unknown", 777), std::nullopt);
}

TEST_F(EditorTest, EventsByIdFollowTheSelectedSong)
{
    editor.AddEvent(CL::Caesura(960, "GO", 0));
    editor.AddEvent(CL::Vamp(0, 1920, "GO", 1)); // same id, other kind, earlier
    editor.AddEvent(CL::Cut(1920, 3840, "C1", 0));
    auto events = editor.GetEventsByEventId();
    // The map is keyed by id alone, so the caesura and the vamp both named GO make one entry
    // beside C1.
    ASSERT_EQ(events.size(), 2u);
    // The vamp, which starts earlier, is the one kept under GO.
    EXPECT_EQ(events.at("GO")->code(), '@');
    // The map covers only the selected song, and song 2 has no events.
    editor.SelectSongLogForEditing("2");
    EXPECT_TRUE(editor.GetEventsByEventId().empty());
}

} // namespace
