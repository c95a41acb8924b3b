#include "OutputRig.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <thread>

using namespace show_control_test;

namespace {

TEST(ShowControlOutput, EditsAndACaesuraSoundInOrderThroughTheOutput)
{
    mivo::test::RunWithWatchdog([] {
        OutputRig out(ChangeLogBuilder().Repeat(960, 1920, 2).Cut(3840, 4800).Caesura(5760).Build());
        out.rig.Load("1");
        GuiLog gui;
        out.Play();
        ASSERT_TRUE(out.WaitForStops(1));
        EXPECT_EQ(out.CaesuraStops(), 1);
        EXPECT_EQ(out.rig.control->GetTickIndex(), 5760u);
        EXPECT_EQ(out.Sounding(), Ticks("0..1680,960..3600,4800..5520"));

        // Continue from the caesura to the end of the song.
        out.Play();
        ASSERT_TRUE(out.WaitForStops(2));
        EXPECT_EQ(out.EndStops(), 1);
        EXPECT_EQ(out.Sounding(), Ticks("0..1680,960..3600,4800..7440"));
        EXPECT_EQ(gui.Take(),
            (std::vector<std::string> { "flow:ClearPickupBeat:0", "flow:REPEAT:1", "flow:REPEAT:2", "flow::0",
                "flow:CAESURA:0", "flow:ClearPickupBeat:0", "flow:CAESURA:0", "flow::0" }))
            << "each play leaves conductor mode, which clears the pickup-beat status and shows the flow "
               "status again; the caesura's label holds until playing on from it is heard";
    });
}

TEST(ShowControlOutput, AttaccaRunsIntoTheNextSongWithoutAStop)
{
    mivo::test::RunWithWatchdog([] {
        OutputRig out(ChangeLogBuilder().Attacca("1", 1).Attacca("2", 2).Build(), 3);
        out.rig.Load("1");
        out.Play();
        ASSERT_TRUE(out.WaitForStops(1));
        EXPECT_EQ(out.EndStops(), 1);
        EXPECT_EQ(out.Sounding(), Ticks("1:0..7440,3:0..7440"));
        EXPECT_EQ(out.rig.song.Get(), "3");
    });
}

TEST(ShowControlOutput, ConductorModeHoldsAtTheCaesuraUntilThePickupBeat)
{
    mivo::test::RunWithWatchdog([] {
        OutputRig out(ChangeLogBuilder().Caesura(960).Build(), 1, mivo_midi::ManualTimeSource::Mode::Manual);
        auto& time = *out.time;
        out.rig.Load("1");
        out.Prime();
        out.rig.control->ArmPlayback(); // conductor mode, idle: waits for the first beat
        out.output->ArmPlayback();
        GuiLog gui;
        EXPECT_TRUE(out.rig.control->IsWaitingForConductor());
        ASSERT_TRUE(time.AdvanceBySeconds(0.5)); // armed and idle: nothing plays
        EXPECT_TRUE(out.Sounding().empty());

        for (int beat = 0; beat < 3; ++beat) { // the third beat meets the caesura
            out.rig.clock->ConductBeat();
            ASSERT_TRUE(time.AdvanceBySeconds(1.0));
        }
        for (int i = 0; i < 2000 && out.rig.hits == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(out.rig.hits, 1) << "the player is told of the caesura";
        EXPECT_FALSE(out.rig.control->IsWaitingForConductor());
        EXPECT_TRUE(out.rig.control->GetExpectsPickupBeat());
        EXPECT_EQ(out.Sounding(), Ticks("0..720"));
        EXPECT_EQ(out.CaesuraStops() + out.EndStops(), 0) << "conductor mode holds, it does not stop";

        out.rig.clock->ConductBeat(); // the pickup beat
        ASSERT_TRUE(time.AdvanceBySeconds(1.0));
        EXPECT_FALSE(out.rig.control->GetExpectsPickupBeat());
        EXPECT_EQ(out.Sounding(), Ticks("0..1200"));
        // The caesura's label holds while the output waits at it; the pickup beat
        // (this thread) and the fill moving on (output thread) then clear both.
        // Whichever comes first, the banner ends empty: the clearing shows the
        // caesura again only while the fill has not moved on.
        const auto messages = gui.Take();
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages[0], "flow:CAESURA:0");
        EXPECT_EQ(messages[1], "flow:PickupBeat:0");
        const std::vector<std::string> rest(messages.begin() + 2, messages.end());
        const std::vector<std::string> fillFirst { "flow::0", "flow:ClearPickupBeat:0" };
        const std::vector<std::string> beatFirst { "flow:ClearPickupBeat:0", "flow:CAESURA:0", "flow::0" };
        EXPECT_TRUE(rest == fillFirst || rest == beatFirst) << ::testing::PrintToString(rest);
        out.output->DisarmPlayback();
    });
}

} // namespace
