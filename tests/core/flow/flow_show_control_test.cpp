#include "ShowControlRig.h"

#include <gtest/gtest.h>

using namespace show_control_test;

namespace {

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

// The single steps a subclass may drive by hand read the same plan as the
// clock advance: a cut ahead is found as a jump to its end, a span before it
// finds nothing.
TEST(FlowSingleSteps, TheScanOfASpanFindsTheCutTheAdvanceWouldTake)
{
    ShowControlRig rig(ChangeLogBuilder().Cut(960, 1920).Build());
    rig.Load("1");
    rig.control->FindNextControlEventOnAdvance(0, 480);
    EXPECT_FALSE(rig.control->controlEventScan.jump);
    EXPECT_FALSE(rig.control->controlEventScan.split);
    rig.control->FindNextControlEventOnAdvance(960, 980);
    EXPECT_TRUE(rig.control->controlEventScan.jump);
    EXPECT_EQ(rig.control->controlEventScan.eventTick, 1920u);
    rig.control->ProcessLoopEventsAtCurrentTickIndex();
    rig.control->DoExpireFermata();
    EXPECT_EQ(rig.control->GetTickIndex(), 0u);
}

} // namespace
