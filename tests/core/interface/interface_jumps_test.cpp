// Moving about a song as a rehearsal does: previous and next marker and bar,
// counted from where the user stands, and the one "go on" (Continue, which the
// Advance command, the Exit Vamp button and the remotes all ask for) leaving
// a skip or a vamp. On the small show: 8 bars of 4/4 at 480 ticks a quarter,
// song 1 playing pitch 40 + n on its n-th beat.

#include "InterfaceTestShow.h"

#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Fermata.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_midi/RecorderSink.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace interface_test;

namespace {

constexpr unsigned int kBeat = kSmallTicksPerQuarter;
constexpr unsigned int kBar = 4 * kBeat;
// The tick of beat `beat` of bar `bar` (both from 1).
constexpr unsigned int At(unsigned int bar, unsigned int beat = 1)
{
    return (bar - 1) * kBar + (beat - 1) * kBeat;
}
// The pitch song 1 plays on that beat.
constexpr int PitchAt(unsigned int tick)
{
    return 40 + static_cast<int>(tick / kBeat);
}

class Jumps : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = WriteSmallShow(temp);
        player = MakePlayer(folder, time);
        player->LoadSong("1");
    }
    void TearDown() override { player->Shutdown(); }

    void Edit(std::vector<std::shared_ptr<cmn::MivoEvent>> events)
    {
        CL::Editor* editor = player->GetChangeLogEditor();
        editor->SelectSongLogForEditing("1");
        for (const auto& event : events) {
            editor->AddEvent(*event);
        }
        player->LoadNewChangeLog();
    }

    std::vector<int> PlayedPitches()
    {
        player->GetMidiOutput().WaitUntilIdle();
        std::vector<int> pitches;
        for (const mivo_midi::RecordedEvent& e : player->GetMidiOutput().GetRecorder()->GetEvents()) {
            if (e.IsNoteOn()) {
                pitches.push_back(e.data1);
            }
        }
        return pitches;
    }

    TempFolder temp;
    std::string folder;
    std::shared_ptr<mivo_midi::ManualTimeSource> time
        = std::make_shared<mivo_midi::ManualTimeSource>(mivo_midi::ManualTimeSource::Mode::Manual);
    std::unique_ptr<mivo::Bellwyn2Interface> player;
};

struct StepCase {
    const char* name;
    unsigned int from;
    std::function<void(Interface&)> step;
    unsigned int expected;
};

std::ostream& operator<<(std::ostream& out, const StepCase& c)
{
    return out << c.name;
}

const auto previousMarker = [](Interface& p) { p.SeekLeft(); };
const auto nextMarker = [](Interface& p) { p.SeekRight(); };
const auto previousBar = [](Interface& p) { p.SeekToPreviousMeasure(); };
const auto nextBar = [](Interface& p) { p.SeekToNextMeasure(); };

class Steps : public Jumps, public ::testing::WithParamInterface<StepCase> { };

// Markers at bar 2 and at bar 5 beats 1 and 3; bars 3 and 4 cut.
TEST_P(Steps, GoFromWhereTheUserStands)
{
    Edit(
        { std::make_shared<CL::Marker>(At(2), "M2", "Two"), std::make_shared<CL::Marker>(At(5), "M5", "Five"),
            std::make_shared<CL::Marker>(At(5, 3), "M53", "Five three"),
            std::make_shared<CL::Cut>(At(3), At(5), "CUT3", 0) });
    const StepCase& c = GetParam();
    player->Seek(c.from);
    ASSERT_EQ(player->GetTickIndex(), c.from);
    c.step(*player);
    EXPECT_EQ(player->GetTickIndex(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Interface, Steps,
    ::testing::Values(StepCase { "onAMarkerPreviousGoesToTheOneBefore", At(5, 3), previousMarker, At(5) },
        StepCase { "onTheFirstMarkerAfterACutPreviousGoesBeforeTheCut", At(5), previousMarker, At(2) },
        StepCase { "betweenMarkersPreviousGoesToTheLastPassed", At(6), previousMarker, At(5, 3) },
        StepCase { "onAMarkerNextGoesToTheOneAfter", At(5), nextMarker, At(5, 3) },
        StepCase { "onABarLinePreviousBarGoesToTheBarBefore", At(7), previousBar, At(6) },
        StepCase { "insideABarPreviousBarGoesToItsStart", At(6, 3), previousBar, At(6) },
        StepCase { "afterACutPreviousBarGoesToTheBarBeforeTheCut", At(5), previousBar, At(2) },
        StepCase { "insideACutPreviousBarGoesBeforeIt", At(4, 2), previousBar, At(2) },
        StepCase { "beforeACutNextBarGoesToItsEnd", At(2, 2), nextBar, At(5) },
        StepCase { "nextBarGoesToTheNextBarLine", At(5, 2), nextBar, At(6) }),
    [](const auto& info) { return std::string(info.param.name); });

struct ExitCase {
    const char* name;
    std::shared_ptr<cmn::MivoEvent> edit;
    unsigned int from;
    unsigned int reached; // a beat that plays only once the region is left
};

std::ostream& operator<<(std::ostream& out, const ExitCase& c)
{
    return out << c.name;
}

class GoOn : public Jumps, public ::testing::WithParamInterface<ExitCase> { };

TEST_P(GoOn, ContinueWhilePlayingLeavesTheRegion)
{
    const ExitCase& c = GetParam();
    Edit({ c.edit });
    player->Seek(c.from);
    player->Play();
    ASSERT_TRUE(time->AdvanceBySeconds(0.25));
    player->Continue();
    // Two passes of the two-bar vamp, or the whole skip, at two beats a second.
    ASSERT_TRUE(time->AdvanceBySeconds(9.0));
    const std::vector<int> played = PlayedPitches();
    EXPECT_NE(std::find(played.begin(), played.end(), PitchAt(c.reached)), played.end());
}

INSTANTIATE_TEST_SUITE_P(Interface, GoOn,
    ::testing::Values(
        ExitCase { "skip", std::make_shared<CL::Fermata>(At(2), At(8), "SKIP2", 0), At(2, 2), At(8) },
        ExitCase { "vamp", std::make_shared<CL::Vamp>(At(2), At(4), "VAMP2", 0), At(2, 2), At(4) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jumps, ContinueAfterAPauseResumesWhereItStopped)
{
    player->Seek(At(3));
    player->Play();
    ASSERT_TRUE(time->AdvanceBySeconds(0.25));
    player->Pause(false);
    player->Continue();
    EXPECT_TRUE(player->GetIsPlaying());
    ASSERT_TRUE(time->AdvanceBySeconds(1.0));
    const std::vector<int> played = PlayedPitches();
    EXPECT_NE(std::find(played.begin(), played.end(), PitchAt(At(3, 3))), played.end());
}

} // namespace
