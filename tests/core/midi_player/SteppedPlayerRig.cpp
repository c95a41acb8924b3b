/*
 * Builds the player over stepped time, driven by one of two clocks. A SteppedTime lets the
 * output's sending thread run. A ManualTimeSource has the output send by itself. Now and AdvanceBy
 * use `time` when it is set and `manualTime` otherwise. The constructor sets up the changelog,
 * output options and GUI timer time before it makes the player; the destructor drops the player
 * first and then clears the globals it set.
 */
#include "SteppedPlayerRig.h"

#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <gtest/gtest.h>

namespace midi_player_test {

SteppedPlayerRig::SteppedPlayerRig(bool sendingThread, const CL::ChangeLog& changelog, int songs)
    : SteppedPlayerRig(show_control_test::MakeShow(songs), sendingThread, changelog)
{
}

SteppedPlayerRig::SteppedPlayerRig(mivo_midi::ShowData show, bool sendingThread)
    : SteppedPlayerRig(std::move(show), sendingThread, CL::ChangeLog {})
{
}

SteppedPlayerRig::SteppedPlayerRig(
    mivo_midi::ShowData played, bool sendingThread, const CL::ChangeLog& changelog)
    : guiTime(std::make_shared<mivo_midi::ManualTimeSource>())
    , show(std::move(played))
{
    if (sendingThread) {
        // Only one of `time` and `manualTime` is ever set, so `time` being null picks the manual
        // clock.
        time = std::make_shared<mivo_midi::test::SteppedTime>();
    } else {
        manualTime = std::make_shared<mivo_midi::ManualTimeSource>();
    }
    PrepareForTestPlayer(show, changelog);
    mivo_midi::MidiOutputOptions options = mivo_midi::MidiOutputOptions::GetDefaults();
    options.spinMicroseconds = 0; // stepped time never moves under a spinning thread
    mivo_midi::MidiOutputOptions::SetDefaults(options);
    gui::SetTimerTimeSource(guiTime);
    player = std::make_unique<TestPlayer>(
        show, time ? std::shared_ptr<mivo_midi::TimeSource>(time) : manualTime);
    player->LoadSong("1");
}

SteppedPlayerRig::~SteppedPlayerRig()
{
    player.reset();
    gui::SetTimerTimeSource(nullptr);
    mivo_ext::SetActiveChangeLog(nullptr);
}

SteppedPlayerRig::TimePoint SteppedPlayerRig::Now() const
{
    return time ? time->Now() : manualTime->Now();
}

bool SteppedPlayerRig::AdvanceBy(mivo_midi::TimeSource::Duration step, Wait wait)
{
    // The manual clock takes no wait, so `wait` only matters with a sending thread.
    return time ? time->AdvanceBy(step, wait) : manualTime->AdvanceBy(step);
}

SteppedPlayerRig::TimePoint SteppedPlayerRig::Play(unsigned int tick)
{
    if (tick != 0) {
        player->Seek(tick);
    }
    // One step before reading the start lets a seek settle. The zero step after Play waits for the
    // threads to take up the start without moving time, so `start` is when the first clock sounds.
    EXPECT_TRUE(AdvanceBy(kStep, Wait::All));
    const TimePoint start = Now();
    player->Play();
    EXPECT_TRUE(AdvanceBy(std::chrono::nanoseconds(0), Wait::All));
    return start;
}

void SteppedPlayerRig::Run(std::chrono::microseconds total, Wait wait)
{
    RunUntil(Now() + total, wait);
}

void SteppedPlayerRig::RunUntil(TimePoint until, Wait wait)
{
    while (Now() < until) {
        // The last step is cut short to land on `until`: running 1200 µs steps 500, 500 and then
        // 200.
        const auto step = std::min<mivo_midi::TimeSource::Duration>(kStep, until - Now());
        ASSERT_TRUE(AdvanceBy(step, wait)) << "the engine did not settle";
    }
}

std::vector<mivo_midi::RecordedEvent> SteppedPlayerRig::Recorded()
{
    return player->GetMidiOutput().GetRecorder()->GetEvents();
}

} // namespace midi_player_test
