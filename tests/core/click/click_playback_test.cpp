#include "ClickRig.h"

#include <Watchdog.h>

#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_player_core/mivo_audio/VolumeType.h>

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

// Two bars of each meter: without a click region the click the file's time
// signature asks for, the downbeat accented, and nothing of the click track's
// own notes on top.
TEST(ClickPlayback, WithoutARegionTheTimeSignaturesOwnClickSounds)
{
    struct Row {
        int numerator;
        int denominator;
        int clocksPerClick;
        const char* heard;
    };
    for (const Row& row : {
             Row { 4, 4, 24, "0A 480 960 1440 1920A 2400 2880 3360" },
             Row { 3, 4, 24, "0A 480 960 1440A 1920 2400" },
             Row { 6, 8, 36, "0A 720 1440A 2160" },
             Row { 6, 8, 12, "0A 240 480 720 960 1200 1440A 1680 1920 2160 2400 2640" },
         }) {
        EXPECT_EQ(Play(MakeSong(row.numerator, row.denominator, 2, true, row.clocksPerClick)), row.heard)
            << row.numerator << "/" << row.denominator << " every " << row.clocksPerClick << " clocks";
    }
}

TEST(ClickPlayback, ASongWithoutAClickTrackHasNoClick)
{
    EXPECT_EQ(Play(MakeSong(4, 4, 2, false)), "");
}

// A click region clicks every note of its value from the bar line, inside it only.
TEST(ClickPlayback, AClickRegionChangesTheResolutionInsideItOnly)
{
    struct Row {
        int numerator;
        int denominator;
        unsigned int start;
        unsigned int end;
        int noteValue;
        const char* heard;
    };
    for (const Row& row : {
             // Eighths on the first two beats of bar 2.
             Row { 4, 4, 1920, 2880, 8, "0A 480 960 1440 1920A 2160 2400 2640 2880 3360" },
             // A region ending inside a beat: the quarters go on from the bar line.
             Row { 4, 4, 480, 1200, 16, "0A 480 600 720 840 960 1080 1440 1920A 2400 2880 3360" },
             Row { 6, 8, 1440, 2880, 6, "0A 240 480 720 960 1200 1440A 2160" },
             Row { 3, 4, 0, 2880, 3, "0A 1440A" },
             // No choice offered (0): the song's own click.
             Row { 4, 4, 0, 3840, 0, "0A 480 960 1440 1920A 2400 2880 3360" },
         }) {
        const CL::ChangeLog edits
            = Edit(std::make_unique<CL::Click>(row.start, row.end, "c1", row.noteValue));
        // The files click on the lower number's beat (24 MIDI clocks a quarter).
        const int clocksPerClick = 96 / row.denominator;
        EXPECT_EQ(Play(MakeSong(row.numerator, row.denominator, 2, true, clocksPerClick), edits), row.heard)
            << row.numerator << "/" << row.denominator << " " << row.start << "-" << row.end << " value "
            << row.noteValue;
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
