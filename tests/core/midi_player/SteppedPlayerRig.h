#pragma once

#include "PlayerRig.h"

#include <SteppedTime.h>

#include <mivo_midi/RecorderSink.h>

#include <chrono>
#include <memory>
#include <vector>

namespace midi_player_test {

// The player over a one-song test show (see show_control_test::MakeShow: an
// eighth note every 240 ticks, pitch 30 upwards, at 120 bpm, so one MIDI clock is
// 1/48 s) on stepped time, so that every time the recorder keeps is exact. With
// a sending thread the engine takes that time for real time: the output fills
// its look-ahead and hands it to its sending thread as it does on a real clock.
// Without, the output sends itself, as it does on a render's time.
class SteppedPlayerRig {
public:
    using TimePoint = mivo_midi::TimeSource::TimePoint;
    using Wait = mivo_midi::test::SteppedTime::Wait;
    static constexpr std::chrono::microseconds kStep { 500 };

    explicit SteppedPlayerRig(bool sendingThread = true, const CL::ChangeLog& changelog = {}, int songs = 1);
    // Song "1" of `show`.
    explicit SteppedPlayerRig(mivo_midi::ShowData show, bool sendingThread = true);
    ~SteppedPlayerRig();

    // Plays from `tick`; returns the time its first clock sounds.
    TimePoint Play(unsigned int tick = 0);
    // Steps the time on by `total` in steps of kStep, each waiting for the
    // threads `wait` names to be done with what is due (all without a sending
    // thread).
    void Run(std::chrono::microseconds total, Wait wait = Wait::All);
    void RunUntil(TimePoint until, Wait wait = Wait::All);
    std::vector<mivo_midi::RecordedEvent> Recorded();

    // One of the two, as the rig was made.
    std::shared_ptr<mivo_midi::test::SteppedTime> time;
    std::shared_ptr<mivo_midi::ManualTimeSource> manualTime;
    std::shared_ptr<mivo_midi::ManualTimeSource> guiTime;
    mivo_midi::ShowData show;
    std::unique_ptr<TestPlayer> player;

private:
    SteppedPlayerRig(mivo_midi::ShowData played, bool sendingThread, const CL::ChangeLog& changelog);
    mivo_midi::TimeSource::TimePoint Now() const;
    bool AdvanceBy(mivo_midi::TimeSource::Duration step, Wait wait);
};

// One MIDI clock of the test show.
constexpr std::chrono::nanoseconds kClock { 1000000000LL / 48 };

} // namespace midi_player_test
