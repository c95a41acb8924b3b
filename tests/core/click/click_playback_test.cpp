#include "ClickRig.h"

#include <Watchdog.h>

#include <CL/Click.h>
#include <CL/Cut.h>
#include <mivo_audio/VolumeType.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace click_test;

namespace {

CL::ChangeLog Edit(std::unique_ptr<cmn::MivoEvent> event)
{
    CL::ChangeLog changelog;
    changelog.GetOrAddSongLog("1").Add(std::move(event));
    return changelog;
}

std::string Play(mivo_midi::SongData song, const CL::ChangeLog& edits = {})
{
    std::string heard;
    mivo::test::RunWithWatchdog([&] {
        ClickRig rig(std::move(song), edits);
        heard = Describe(rig.PlayToEnd());
        EXPECT_EQ(rig.ClickOns(), rig.ClickOffs()) << "every click is released";
    });
    return heard;
}

} // namespace

// Two bars of each meter: a click on every beat of the meter, the downbeat
// accented, and nothing of the click track's own notes on top.
TEST(ClickPlayback, ClicksOnTheBeatsOfTheMeterWithTheDownbeatAccented)
{
    struct Row {
        int numerator;
        int denominator;
        const char* heard;
    };
    for (const Row& row : {
             Row { 4, 4, "0A 480 960 1440 1920A 2400 2880 3360" },
             Row { 3, 4, "0A 480 960 1440A 1920 2400" },
             Row { 6, 8, "0A 240 480 720 960 1200 1440A 1680 1920 2160 2400 2640" },
         }) {
        EXPECT_EQ(Play(MakeSong(row.numerator, row.denominator, 2)), row.heard)
            << row.numerator << "/" << row.denominator;
    }
}

TEST(ClickPlayback, ASongWithoutAClickTrackHasNoClick)
{
    EXPECT_EQ(Play(MakeSong(4, 4, 2, false)), "");
}

// A click region divides the beats that start inside it, and only those.
TEST(ClickPlayback, AClickRegionChangesTheResolutionInsideItOnly)
{
    struct Row {
        int numerator;
        int denominator;
        unsigned int start;
        unsigned int end;
        int clicksPerBeat;
        const char* heard;
    };
    for (const Row& row : {
             // Eighths, then triplets, on the first two beats of bar 2.
             Row { 4, 4, 1920, 2880, 2, "0A 480 960 1440 1920A 2160 2400 2640 2880 3360" },
             Row { 4, 4, 1920, 2880, 3, "0A 480 960 1440 1920A 2080 2240 2400 2560 2720 2880 3360" },
             // A region ending inside a beat stops that beat's subdivisions there.
             Row { 4, 4, 480, 1200, 4, "0A 480 600 720 840 960 1080 1440 1920A 2400 2880 3360" },
             // No choice offered (0): the beat.
             Row { 4, 4, 0, 3840, 0, "0A 480 960 1440 1920A 2400 2880 3360" },
             // 6/8 counts in eighths: two clicks a beat are sixteenths.
             Row { 6, 8, 1440, 2880, 2,
                 "0A 240 480 720 960 1200 1440A 1560 1680 1800 1920 2040 2160 2280 2400 2520 2640 2760" },
         }) {
        const CL::ChangeLog edits
            = Edit(std::make_unique<CL::Click>(row.start, row.end, "c1", row.clicksPerBeat));
        EXPECT_EQ(Play(MakeSong(row.numerator, row.denominator, 2), edits), row.heard)
            << row.start << "-" << row.end << " x" << row.clicksPerBeat;
    }
}

// The click is computed from the ticks that play, so it follows a cut: bar 1's
// last two beats are cut and bar 2 comes right after beat 2.
TEST(ClickPlayback, ClicksFollowACut)
{
    const CL::ChangeLog edits = Edit(std::make_unique<CL::Cut>(960, 1920, "x1", 0));
    EXPECT_EQ(Play(MakeSong(4, 4, 2), edits), "0A 480 960A 1440 1920 2400");
}

// The click volume scales the click track's velocities; at 0 nothing sounds.
TEST(ClickPlayback, TheClickVolumeScalesTheVelocityAndZeroIsSilent)
{
    struct Row {
        double volume;
        int accent; // velocity of the downbeat, 0: not heard
        int plain;
    };
    for (const Row& row :
        { Row { 1.0, 110, 80 }, Row { 0.5, 55, 40 }, Row { 0.25, 28, 20 }, Row { 0.0, 0, 0 } }) {
        mivo::test::RunWithWatchdog([&] {
            ClickRig rig(MakeSong(4, 4, 1));
            rig.player->SetVolume(row.volume, mivo_audio::VolumeType::Click);
            const std::vector<Heard> heard = rig.PlayToEnd();
            if (row.accent == 0) {
                EXPECT_TRUE(heard.empty()) << Describe(heard);
                EXPECT_EQ(rig.ClickOffs(), 0);
                return;
            }
            ASSERT_EQ(heard.size(), 4u) << row.volume;
            EXPECT_EQ(heard[0].note, 76);
            EXPECT_EQ(heard[0].velocity, row.accent) << row.volume;
            for (std::size_t i = 1; i < heard.size(); ++i) {
                EXPECT_EQ(heard[i].note, 77);
                EXPECT_EQ(heard[i].velocity, row.plain) << row.volume;
            }
        });
    }
}
