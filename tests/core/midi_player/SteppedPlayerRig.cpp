#include "SteppedPlayerRig.h"

#include <gui/GuiUpdate.h>
#include <mivo_ext/ActiveChangeLog.h>
#include <mivo_midi/MidiOutputOptions.h>

#include <gtest/gtest.h>

namespace midi_player_test {

SteppedPlayerRig::SteppedPlayerRig(const CL::ChangeLog& changelog)
    : SteppedPlayerRig(show_control_test::MakeShow(1), changelog)
{
}

SteppedPlayerRig::SteppedPlayerRig(mivo_midi::ShowData show)
    : SteppedPlayerRig(std::move(show), CL::ChangeLog {})
{
}

SteppedPlayerRig::SteppedPlayerRig(mivo_midi::ShowData played, const CL::ChangeLog& changelog)
    : time(std::make_shared<mivo_midi::test::SteppedTime>())
    , guiTime(std::make_shared<mivo_midi::ManualTimeSource>())
    , show(std::move(played))
{
    PrepareForTestPlayer(show, changelog);
    mivo_midi::MidiOutputOptions options = mivo_midi::MidiOutputOptions::GetDefaults();
    options.spinMicroseconds = 0; // stepped time never moves under a spinning thread
    mivo_midi::MidiOutputOptions::SetDefaults(options);
    gui::SetTimerTimeSource(guiTime);
    player = std::make_unique<TestPlayer>(show, time);
    player->LoadSong("1");
}

SteppedPlayerRig::~SteppedPlayerRig()
{
    player.reset();
    gui::SetTimerTimeSource(nullptr);
    mivo_ext::SetActiveChangeLog(nullptr);
}

SteppedPlayerRig::TimePoint SteppedPlayerRig::Play()
{
    EXPECT_TRUE(time->AdvanceBy(kStep));
    const TimePoint start = time->Now();
    player->Play();
    EXPECT_TRUE(time->AdvanceBy(std::chrono::nanoseconds(0)));
    return start;
}

void SteppedPlayerRig::Run(std::chrono::microseconds total, Wait wait)
{
    RunUntil(time->Now() + total, wait);
}

void SteppedPlayerRig::RunUntil(TimePoint until, Wait wait)
{
    while (time->Now() < until) {
        const auto step = std::min<mivo_midi::TimeSource::Duration>(kStep, until - time->Now());
        ASSERT_TRUE(time->AdvanceBy(step, wait)) << "the engine did not settle";
    }
}

std::vector<mivo_midi::RecordedEvent> SteppedPlayerRig::Recorded()
{
    return player->GetMidiOutput().GetRecorder()->GetEvents();
}

} // namespace midi_player_test
