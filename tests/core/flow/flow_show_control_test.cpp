#include "ShowControlRig.h"

#include <CaseName.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace show_control_test;

namespace {

// Loops at the edges of their pass, heard through a show control's buffers
// (buffer i of a plain run starts at tick 20 * i; the song ends at 7680).
struct EdgeCase {
    const char* name;
    std::function<ChangeLogBuilder()> edits;
    int exitAtBuffer; // FlowControlExit before this buffer is filled (-1: never)
    const char* sounding;
    std::vector<std::string> gui;
};

const std::vector<EdgeCase> kEdgeCases = {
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

class LoopEdges : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(LoopEdges, SoundTheExpectedTicksAndTellTheGui)
{
    const EdgeCase& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Loops, LoopEdges, ::testing::ValuesIn(kEdgeCases),
    [](const auto& info) { return mivo::test::CaseName(info.param.name); });

TEST(FlowJumpClock, TheClockLandsOnTheTargetAndKeepsThePositionsRate)
{
    ShowControlRig rig(ChangeLogBuilder().Cut(960, 1920).Build());
    rig.Load("1");
    for (int i = 0; i < 48; ++i) {
        rig.Fill(i == 0); // up to tick 960
    }
    const auto before = rig.clock->GetState().jumpGeneration;
    rig.Fill();
    const mivo_midi::ClockState clock = rig.clock->GetState();
    EXPECT_EQ(clock.jumpGeneration, before + 1);
    EXPECT_EQ(clock.tickIndex, 1920u);
    EXPECT_EQ(clock.preJumpTick, 960u);
    EXPECT_EQ(rig.control->GetTickIndex(), 1940u);
    EXPECT_GT(clock.clockTime, 0.0);
}

} // namespace
