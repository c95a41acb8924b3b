#include "ShowControlRig.h"

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace show_control_test;

namespace {

// Fills until the show control produces a buffer without data (it waits for
// the output to stop at the caesura) or the song ends.
std::vector<std::string> FillUntilHeld(ShowControlRig& rig, bool first = true)
{
    return rig.Play(2000, nullptr, first);
}

int CountOf(const std::vector<std::string>& list, const std::string& item)
{
    return static_cast<int>(std::count(list.begin(), list.end(), item));
}

struct CaesuraCase {
    const char* name;
    unsigned int caesura; // as written in the changelog
    unsigned int stopTick; // where playback stops and resumes
    unsigned int lastBufferBefore; // the buffer after which the output stops
};

class CaesuraStop : public ::testing::TestWithParam<CaesuraCase> { };

TEST_P(CaesuraStop, StopsAtTheAlignedTickAndResumesThere)
{
    const CaesuraCase& c = GetParam();
    ShowControlRig rig(ChangeLogBuilder().Caesura(c.caesura).Build());
    rig.Load("1");
    GuiLog gui;

    const auto before = FillUntilHeld(rig);
    EXPECT_TRUE(rig.control->HasPendingCaesura());
    EXPECT_TRUE(rig.control->ShouldStopForCaesura());
    EXPECT_FALSE(rig.Fill().hasData) << "nothing more is filled while the stop is pending";
    EXPECT_TRUE(rig.control->CheckCaesura(c.lastBufferBefore));
    EXPECT_FALSE(rig.control->CheckCaesura(c.lastBufferBefore - 20));
    // The output played up to the buffer before the caesura; the buffer holding
    // the caesura was filled ahead and is dropped by the stop.
    EXPECT_EQ(before.back(), std::to_string(c.stopTick - c.stopTick % 240));

    // The player reports the stop: the position becomes the caesura.
    rig.control->OnCaesuraStop();
    EXPECT_FALSE(rig.control->HasPendingCaesura());
    EXPECT_EQ(rig.control->GetTickIndex(), c.stopTick);
    EXPECT_EQ(rig.control->GetCaesuraTickIndex(), c.stopTick);
    EXPECT_EQ(rig.control->GetLastSeekTickIndex(), c.stopTick) << "the clock is armed there on continue";

    // Continue: primed afresh from the caesura, it does not stop there again.
    const auto after = FillUntilHeld(rig);
    const unsigned int firstNote = (c.stopTick + 239) / 240 * 240;
    EXPECT_EQ(after, Ticks(std::to_string(firstNote) + "..7440"));
    EXPECT_EQ(gui.Take(), (std::vector<std::string> { "flow:CAESURA:0", "flow::0" }));
}

INSTANTIATE_TEST_SUITE_P(Caesuras, CaesuraStop,
    ::testing::Values(CaesuraCase { "OnTheClock", 960, 960, 940 },
        CaesuraCase { "BetweenClocks", 970, 960, 940 }, CaesuraCase { "LateInABar", 3850, 3840, 3820 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaesuraConductor, WaitsForThePickupBeatWithoutStoppingTheFill)
{
    ShowControlRig rig(ChangeLogBuilder().Caesura(960).Build());
    rig.Load("1");
    rig.control->SetConductorMode(true);
    GuiLog gui;

    // In conductor mode the clock holds at the caesura by itself: the fill goes on.
    const auto sounding = FillUntilHeld(rig);
    EXPECT_EQ(sounding, Ticks("0..7440"));
    EXPECT_FALSE(rig.control->CheckCaesura(940));
    const mivo_midi::ClockState clock = rig.clock->GetState();
    EXPECT_TRUE(clock.caesuraSet);
    EXPECT_EQ(clock.caesuraTick, 960u);

    // The output reaches the caesura: "PickupBeat", and the player is told.
    gui.Take();
    notify::callbackDispatcher.Notify(notify::names::hit_caesura, nullptr);
    EXPECT_EQ(rig.hits, 1);
    EXPECT_TRUE(rig.control->GetExpectsPickupBeat());
    EXPECT_FALSE(rig.control->GetHitCaesuraInAutoPilot());
    // The conductor's first beat ends the wait; later beats send nothing.
    notify::callbackDispatcher.Notify(notify::names::statusPulse, nullptr);
    notify::callbackDispatcher.Notify(notify::names::statusPulse, nullptr);
    EXPECT_FALSE(rig.control->GetExpectsPickupBeat());
    // The hold shows the caesura's label again once the wait ends: the buffer at
    // the caesura has not sounded.
    EXPECT_EQ(gui.Take(),
        (std::vector<std::string> {
            "flow:CAESURA:0", "flow:PickupBeat:0", "flow:ClearPickupBeat:0", "flow:CAESURA:0" }));
}

TEST(CaesuraConductor, HitInAutopilotIsRememberedOnceAndForgottenOnASeek)
{
    ShowControlRig rig(ChangeLogBuilder().Build());
    rig.Load("1");
    notify::callbackDispatcher.Notify(notify::names::hit_caesura, nullptr);
    EXPECT_EQ(rig.hits, 0);
    EXPECT_TRUE(rig.control->GetHitCaesuraInAutoPilot());
    EXPECT_FALSE(rig.control->GetHitCaesuraInAutoPilot());
    notify::callbackDispatcher.Notify(notify::names::hit_caesura, nullptr);
    rig.control->ReceivedSeekFromUser();
    EXPECT_FALSE(rig.control->GetHitCaesuraInAutoPilot());
}

TEST(CaesuraConductor, ModeSwitchesAndPulsesSendOnlyWhatTheyShould)
{
    ShowControlRig rig(ChangeLogBuilder().Build());
    rig.Load("1");
    GuiLog gui;
    notify::callbackDispatcher.Notify(notify::names::statusPulse, nullptr); // not waiting: nothing
    rig.control->SetConductorMode(true); // nothing
    rig.control->SetConductorMode(false); // "ClearPickupBeat" even without a wait
    rig.control->SendExpectsPickupBeat(0);
    rig.control->ClearExpectsPickupBeat();
    EXPECT_EQ(gui.Take(),
        (std::vector<std::string> {
            "flow:ClearPickupBeat:0", "flow:PickupBeat:0", "flow:ClearPickupBeat:0" }));
}

TEST(CaesuraConductor, ArmPlaybackWaitsInConductorModeAtTheLastSeek)
{
    ShowControlRig rig(ChangeLogBuilder().Build());
    rig.Load("1");
    rig.control->Seek(1920);
    rig.control->ArmPlayback();
    EXPECT_TRUE(rig.control->IsWaitingForConductor());
    const mivo_midi::ClockState clock = rig.clock->GetState();
    EXPECT_TRUE(clock.armed);
    EXPECT_EQ(clock.tickIndex, 1920u);
}

struct SeekCase {
    const char* name;
    bool conductor;
    bool armed;
    bool playerPlaying;
    // Expected:
    int caesuraStops;
    int hits;
    bool stillPending;
    bool autopilotFlag;
    int jumpNotices;
};

class SeekOntoCaesura : public ::testing::TestWithParam<SeekCase> { };

TEST_P(SeekOntoCaesura, HandsTheStopToThePlayerOrTakesItItself)
{
    const SeekCase& c = GetParam();
    ShowControlRig rig(ChangeLogBuilder().Caesura(960).Build());
    rig.Load("1");
    rig.playerIsPlaying = c.playerPlaying;
    if (c.armed) {
        rig.control->ArmPlayback();
    }
    rig.control->SetConductorMode(c.conductor);
    int jumps = 0;
    notify::callbackDispatcher.AddCallback(&jumps, notify::names::jumpToCaesura, [&](void*) { ++jumps; });

    EXPECT_FALSE(rig.control->Seek(960));
    notify::callbackDispatcher.RemoveCallbacksForTarget(&jumps);

    EXPECT_EQ(rig.caesuraStops, c.caesuraStops);
    EXPECT_EQ(rig.hits, c.hits);
    EXPECT_EQ(rig.control->HasPendingCaesura(), c.stillPending);
    EXPECT_EQ(rig.control->GetHitCaesuraInAutoPilot(), c.autopilotFlag);
    EXPECT_EQ(jumps, c.jumpNotices);
    if (c.jumpNotices) {
        EXPECT_FALSE(rig.clock->GetPlaybackIsArmed()) << "the player re-arms after refilling";
        EXPECT_FALSE(rig.control->GetJumpToCaesura());
        EXPECT_TRUE(rig.control->GetExpectsPickupBeat());
    }
}

INSTANTIATE_TEST_SUITE_P(Seeks, SeekOntoCaesura,
    ::testing::Values(
        // Stopped player: the show control performs the caesura stop itself.
        SeekCase { "AutopilotStopped", false, false, false, 1, 0, false, true, 0 },
        // Playing: the player stops the output and reports the stop later.
        SeekCase { "AutopilotPlaying", false, false, true, 1, 0, true, true, 0 },
        SeekCase { "ConductorNotArmed", true, false, false, 0, 1, true, false, 0 },
        SeekCase { "ConductorArmed", true, true, false, 0, 1, true, false, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaesuraStack, EmptyCountdownIsALogicError)
{
    ShowControlRig rig(ChangeLogBuilder().Caesura(970).Build());
    rig.Load("1");
    EXPECT_THROW(rig.control->GetFirstCaesuraStackTickIndex(), std::logic_error);
    rig.playerIsPlaying = true; // the stop is the player's: the caesura stays pending
    rig.control->Seek(970);
    EXPECT_EQ(rig.control->GetFirstCaesuraStackTickIndex(), 960u);
}

TEST(CaesuraSkip, ExitFromASkipOverACaesuraCancelsIt)
{
    ShowControlRig rig(ChangeLogBuilder().Skip(960, 2880).Caesura(1920).Build());
    rig.Load("1");
    const auto sounding = rig.Play(2000, [](int i, ShowControlRig& r) {
        if (i == 60) {
            r.control->FlowControlExit();
        }
    });
    EXPECT_EQ(sounding, Ticks("0..960,2880..7440"));
    EXPECT_TRUE(rig.control->GetFermataCanceledCaesura());
    EXPECT_EQ(CountOf(sounding, "1920"), 0);
}

} // namespace
