/*
 * Checks the channel volume the player sends for the test show's piano as the mixer track volume,
 * the master volume and fades combine, by reading back the volume messages recorded on its output.
 * Each test plays on a manual clock and steps it by set amounts, so a ramp can be sampled at known
 * times. Completions run on the fade thread and are counted and waited for through Completions.
 * The sent level is the track volume scaled by the master and, while a fade runs, by the ramp.
 */
#include "FadeRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace fade_test;
using midi_player_test::PlayerRig;

namespace {

constexpr unsigned short kTrack = 1; // the test show's piano, on channel 0

struct GainCase {
    const char* name;
    int mixerVolume; // -1: the song's own (none: the instrument's default)
    double master;
    int sent;
};

std::ostream& operator<<(std::ostream& out, const GainCase& c)
{
    return out << c.name;
}

class MasterGain : public ::testing::TestWithParam<GainCase> { };

TEST_P(MasterGain, ScalesTheChannelVolumeThatIsSent)
{
    const GainCase& c = GetParam();
    PlayerRig rig;
    if (c.mixerVolume >= 0) {
        rig.player->SetTrackVolume(kTrack, static_cast<unsigned char>(c.mixerVolume));
    }
    rig.player->SetVolume(c.master);
    PlayFor(rig, 0.5);
    // With no volume message sent the level is taken as 100, so the full case passes whether or
    // not one was sent.
    EXPECT_EQ(LastVolume(rig).value_or(100), c.sent);
}

// halfOfLoudest: 127 × 0.5 = 63.5 is expected as 64; halfOfTheDefault, with no track volume set,
// expects 50, half of 100.
INSTANTIATE_TEST_SUITE_P(Levels, MasterGain,
    ::testing::Values(GainCase { "full", 100, 1.0, 100 }, GainCase { "half", 100, 0.5, 50 },
        GainCase { "halfOfLoudest", 127, 0.5, 64 }, GainCase { "silent", 100, 0.0, 0 },
        GainCase { "halfOfTheDefault", -1, 0.5, 50 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MasterGainChange, WhilePlayingIsResentAndALaterMixerVolumeKeepsIt)
{
    PlayerRig rig;
    rig.player->SetTrackVolume(kTrack, 80);
    PlayFor(rig, 0.5);
    EXPECT_EQ(LastVolume(rig), 80);
    // Halving the master while playing resends 80 as 40, and the later mixer level 120 goes out as
    // 60.
    rig.player->SetVolume(0.5);
    Step(rig, 0.1);
    EXPECT_EQ(LastVolume(rig), 40);
    rig.player->SetTrackVolume(kTrack, 120);
    Step(rig, 0.1);
    EXPECT_EQ(LastVolume(rig), 60);
}

TEST(FadeOut, RampsDownOverItsTimeEndsSilentThenCompletesOnceAndIsFaded)
{
    PlayerRig rig;
    rig.player->SetTrackVolume(kTrack, 100);
    PlayFor(rig, 0.5);
    Completions done;
    rig.player->Fade(done.Callback(), 2.0f);
    std::vector<int> heard;
    // Samples after each 0.25 s step up to 1.75 s, short of the 2 s fade's end; heard[3] is at 1
    // s, half way.
    for (int i = 0; i < 7; ++i) { // to 1.75 s
        Step(rig, 0.25);
        heard.push_back(LastVolume(rig).value());
    }
    EXPECT_TRUE(std::is_sorted(heard.rbegin(), heard.rend())) << "the volume never rises during a fade";
    EXPECT_NEAR(heard[3], 50, 2); // half way after 1 s
    EXPECT_GT(heard.back(), 0);
    EXPECT_EQ(done.Count(), 0);
    EXPECT_FALSE(rig.player->GetIsFaded());

    // The eighth step reaches 2 s: the ramp ends at 0 and the completion is waited for in real
    // time.
    Step(rig, 0.25);
    EXPECT_EQ(LastVolume(rig), 0);
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_TRUE(rig.player->GetIsFaded());
    EXPECT_TRUE(rig.player->IsPlaying()) << "a fade alone does not stop the transport";

    Step(rig, 1.0);
    EXPECT_EQ(LastVolume(rig), 0);
    EXPECT_EQ(done.Count(), 1);
    EXPECT_DOUBLE_EQ(rig.player->GetVolume(), 1.0) << "the master volume is not the fade";
}

TEST(FadeOut, CancelBringsBackTheMasterVolumeAndIsNoLongerFaded)
{
    PlayerRig rig;
    rig.player->SetTrackVolume(kTrack, 100);
    rig.player->SetVolume(0.8);
    PlayFor(rig, 0.5);
    Completions done;
    rig.player->Fade(done.Callback(), 1.0f);
    Step(rig, 1.5);
    ASSERT_TRUE(done.WaitFor(1));
    ASSERT_TRUE(rig.player->GetIsFaded());

    // 80 is track 100 × master 0.8, which the cancel brings back.
    rig.player->CancelFade();
    Step(rig, 0.1);
    EXPECT_EQ(LastVolume(rig), 80);
    EXPECT_FALSE(rig.player->GetIsFaded());
}

TEST(FadeOut, CancelledBeforeItsEndNeverCompletes)
{
    PlayerRig rig;
    rig.player->SetTrackVolume(kTrack, 100);
    PlayFor(rig, 0.5);
    Completions done;
    rig.player->Fade(done.Callback(), 2.0f);
    Step(rig, 1.0);
    rig.player->CancelFade();
    Step(rig, 2.0);
    EXPECT_EQ(LastVolume(rig), 100);
    EXPECT_FALSE(rig.player->GetIsFaded());
    EXPECT_EQ(done.Count(), 0);
}

TEST(FadeOut, PlayAfterItIsHeardAgain)
{
    PlayerRig rig;
    rig.player->SetTrackVolume(kTrack, 100);
    PlayFor(rig, 0.5);
    Completions done;
    rig.player->Fade(done.Callback(), 0.5f);
    Step(rig, 1.0);
    ASSERT_TRUE(done.WaitFor(1));
    rig.player->Pause();
    rig.Settle();
    EXPECT_TRUE(rig.player->GetIsFaded()) << "pausing keeps the fade";

    rig.player->Play();
    Step(rig, 0.5);
    EXPECT_FALSE(rig.player->GetIsFaded());
    EXPECT_EQ(LastVolume(rig), 100);
}

TEST(FadeTo, EndsAtTheLevelWhichThenIsTheMasterVolume)
{
    PlayerRig rig;
    rig.player->SetTrackVolume(kTrack, 100);
    PlayFor(rig, 0.5);
    Completions done;
    // Half way through the 1 s fade from 100 to 50 the level is about 75; 50 percent ends as a
    // master of 0.5.
    rig.player->FadeTo(done.Callback(), 1.0f, 50.0f);
    Step(rig, 0.5);
    EXPECT_NEAR(LastVolume(rig).value(), 75, 2);
    Step(rig, 0.75);
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_EQ(LastVolume(rig), 50);
    EXPECT_FALSE(rig.player->GetIsFaded()) << "only a fade to silence leaves the player faded";
    EXPECT_DOUBLE_EQ(rig.player->GetVolume(), 0.5);

    // The caller cancels after every fade: the level it faded to stays.
    rig.player->CancelFade();
    Step(rig, 0.1);
    EXPECT_EQ(LastVolume(rig), 50);
}

TEST(FadeTo, WhileStoppedStillEndsAndCompletes)
{
    PlayerRig rig;
    Completions done;
    // Nothing plays yet; the clock still drives the fade, and the master of 0.25 it leaves gives
    // 25 from track 100 once play starts.
    rig.player->FadeTo(done.Callback(), 1.0f, 25.0f);
    Step(rig, 1.5);
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_DOUBLE_EQ(rig.player->GetVolume(), 0.25);
    rig.player->SetTrackVolume(kTrack, 100);
    PlayFor(rig, 0.5);
    EXPECT_EQ(LastVolume(rig), 25);
}

TEST(Fade, ANewFadeReplacesTheOneRunningWhoseCompletionIsDropped)
{
    PlayerRig rig;
    rig.player->SetTrackVolume(kTrack, 100);
    PlayFor(rig, 0.5);
    Completions first;
    Completions second;
    rig.player->Fade(first.Callback(), 2.0f);
    Step(rig, 1.0);
    rig.player->FadeTo(second.Callback(), 1.0f, 100.0f); // back up from about half
    Step(rig, 1.5);
    ASSERT_TRUE(second.WaitFor(1));
    EXPECT_EQ(LastVolume(rig), 100);
    // A further second shows that the replaced fade's completion never runs.
    Step(rig, 1.0);
    EXPECT_EQ(first.Count(), 0);
}

} // namespace
