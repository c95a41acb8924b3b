#include "ShowControlRig.h"

#include <CaseName.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace show_control_test;

namespace {

struct EditCase {
    const char* name;
    std::function<ChangeLogBuilder()> edits;
    int exitAtBuffer; // FlowControlExit before this buffer is filled (-1: never)
    const char* sounding; // note ticks in the order they sound
    std::vector<std::string> gui; // flow-control and vamp messages, in order
};

// Buffer i of a plain run starts at tick 20 * i (one MIDI clock each).
const std::vector<EditCase> kEditCases = {
    { "no edits", [] { return ChangeLogBuilder(); }, -1, "0..7440", {} },
    { "cut", [] { return ChangeLogBuilder().Cut(960, 1920); }, -1, "0..720,1920..7440", {} },
    { "cut off the clock grid is aligned down", [] { return ChangeLogBuilder().Cut(965, 1925); }, -1,
        "0..720,1920..7440", {} },
    { "repeat twice", [] { return ChangeLogBuilder().Repeat(960, 1920, 2); }, -1, "0..1680,960..7440",
        { "flow:REPEAT:1", "flow:REPEAT:2", "flow::0" } },
    { "repeat three times", [] { return ChangeLogBuilder().Repeat(960, 1920, 3); }, -1,
        "0..1680,960..1680,960..7440", { "flow:REPEAT:1", "flow:REPEAT:2", "flow:REPEAT:3", "flow::0" } },
    { "repeat without a count plays twice", [] { return ChangeLogBuilder().Repeat(960, 1920, 0); }, -1,
        "0..1680,960..7440", { "flow:REPEAT:1", "flow:REPEAT:2", "flow::0" } },
    { "cut inside a repeat", [] { return ChangeLogBuilder().Repeat(960, 2880, 2).Cut(1440, 1920); }, -1,
        "0..1200,1920..2640,960..1200,1920..7440", { "flow:REPEAT:1", "flow:REPEAT:2", "flow::0" } },
    { "repeat inside a repeat", [] { return ChangeLogBuilder().Repeat(960, 2880, 2).Repeat(1440, 1920, 2); },
        -1, "0..1680,1440..2640,960..1680,1440..7440",
        // The label shows the pass of the innermost repeat; equal labels are not sent again.
        { "flow:REPEAT:1", "flow:REPEAT:2", "flow:REPEAT:1", "flow:REPEAT:2", "flow:REPEAT:1",
            "flow:REPEAT:2", "flow::0" } },
    { "vamp with a count", [] { return ChangeLogBuilder().Vamp(960, 1920, 2); }, -1, "0..1680,960..7440",
        { "vampOn", "flow:VAMP:1", "flow:VAMP:2", "flow::0", "vampOff" } },
    // The second pass starts with buffer 96; buffer 110 plays tick 1240.
    { "vamp exited on its second pass", [] { return ChangeLogBuilder().Vamp(960, 1920, 0); }, 110,
        "0..1680,960..7440", { "vampOn", "flow:VAMP:1", "flow:VAMP:2", "flow::0", "vampOff" } },
    { "vamp exited on its first pass ends after it", [] { return ChangeLogBuilder().Vamp(960, 1920, 0); }, 60,
        "0..7440", { "vampOn", "flow:VAMP:1", "flow::0", "vampOff" } },
    { "skip plays through without an exit", [] { return ChangeLogBuilder().Skip(960, 1920); }, -1, "0..7440",
        { "flow:SKIP:0", "flow::0" } },
    // Buffer 60 starts at tick 1200, inside the skip.
    { "skip exit goes to its end at once", [] { return ChangeLogBuilder().Skip(960, 1920); }, 60,
        "0..960,1920..7440", { "flow:SKIP:0", "flow::0" } },
    { "exit outside any region does nothing", [] { return ChangeLogBuilder().Skip(960, 1920); }, 10,
        "0..7440", { "flow:SKIP:0", "flow::0" } },
    { "edits of the sibling product do not act",
        [] { return ChangeLogBuilder().Cut(960, 1920).SiblingOnly().Repeat(2880, 3840, 2).SiblingOnly(); },
        -1, "0..7440", {} },
    { "cut at the song's start", [] { return ChangeLogBuilder().Cut(0, 960); }, -1, "960..7440", {} },
    { "cut to the song's end", [] { return ChangeLogBuilder().Cut(6720, 7680); }, -1, "0..6480", {} },
    { "repeat to the song's end repeats its last bars",
        [] { return ChangeLogBuilder().Repeat(6720, 7680, 2); }, -1, "0..7440,6720..7440",
        { "flow:REPEAT:1", "flow:REPEAT:2", "flow::0" } },
    // Buffer 384 starts at the song's end and turns; buffer 400 plays tick 7040.
    { "vamp to the song's end loops until the exit", [] { return ChangeLogBuilder().Vamp(6720, 7680, 0); },
        400, "0..7440,6720..7440", { "vampOn", "flow:VAMP:1", "flow:VAMP:2", "flow::0", "vampOff" } },
    // Buffer 96 starts at tick 1920, where the first pass ends and the vamp turns.
    { "vamp exit as the vamp turns ends it", [] { return ChangeLogBuilder().Vamp(960, 1920, 0); }, 96,
        "0..7440", { "vampOn", "flow:VAMP:1", "flow::0", "vampOff" } },
};

class EditPlayback : public ::testing::TestWithParam<EditCase> { };

TEST_P(EditPlayback, SoundsTheExpectedTicksAndTellsTheGui)
{
    const EditCase& c = GetParam();
    ShowControlRig rig(c.edits().Build());
    rig.Load("1");
    GuiLog gui;
    const auto sounding = rig.Play(2000, [&](int i, ShowControlRig& r) {
        if (i == c.exitAtBuffer) {
            r.control->FlowControlExit();
        }
    });
    EXPECT_EQ(sounding, Ticks(c.sounding));
    EXPECT_EQ(gui.Take(), c.gui);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditPlayback, ::testing::ValuesIn(kEditCases),
    [](const ::testing::TestParamInfo<EditCase>& info) { return mivo::test::CaseName(info.param.name); });

// Fills one buffer as the output does, a look-ahead before it sounds; returns
// the cues the output would tell as its ticks sound.
std::vector<std::uint32_t> FillUnsounded(ShowControlRig& rig)
{
    rig.buffer.Clear();
    rig.control->FillMidiBuffer(rig.buffer);
    std::vector<std::uint32_t> cues;
    for (const auto& e : rig.buffer.GetEvents()) {
        if (e.IsCue()) {
            cues.push_back(e.cue);
        }
    }
    return cues;
}

// The banner's counter changes when the pass is heard, not when its buffer is
// filled; a status whose buffer a seek dropped is never shown.
TEST(ShowControlStatus, TheCounterChangesWhenThePassSounds)
{
    ShowControlRig rig(ChangeLogBuilder().Repeat(960, 1920, 2).Build());
    rig.Load("1");
    GuiLog gui;
    rig.Play(48); // up to tick 960, where the repeat starts
    EXPECT_TRUE(gui.Take().empty());

    const auto entering = FillUnsounded(rig);
    EXPECT_EQ(rig.buffer.GetTickIndex(), 960u);
    EXPECT_TRUE(gui.Take().empty()) << "shown a look-ahead before it is heard";
    ASSERT_EQ(entering.size(), 1u);
    rig.control->CueSounded(entering[0], true);
    EXPECT_EQ(gui.Take(), std::vector<std::string> { "flow:REPEAT:1" });

    rig.Play(47); // the first pass, to tick 1900
    const auto turning = FillUnsounded(rig); // turns at 1920: back to 960
    EXPECT_EQ(rig.buffer.GetTickIndex(), 960u);
    EXPECT_TRUE(gui.Take().empty());
    ASSERT_EQ(turning.size(), 1u);
    rig.control->CueSounded(turning[0], true);
    EXPECT_EQ(gui.Take(), std::vector<std::string> { "flow:REPEAT:2" });

    rig.control->Seek(0);
    EXPECT_EQ(gui.Take(), std::vector<std::string> { "flow::0" }) << "a seek shows its position at once";
    rig.Play(48);
    const auto dropped = FillUnsounded(rig);
    ASSERT_EQ(dropped.size(), 1u);
    rig.control->Seek(0); // the output drops what it prepared; a late report of it shows nothing
    rig.control->CueSounded(dropped[0], true);
    EXPECT_TRUE(gui.Take().empty());
    EXPECT_EQ(rig.control->GetFlowControlStatus(), (std::pair<std::string, int> { "", 0 }));
}

} // namespace
