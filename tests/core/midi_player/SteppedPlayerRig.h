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
// 1/48 s) on stepped time that the engine takes for real time: the output fills
// its look-ahead and hands it to its sending thread as it does on a real clock,
// and every time the recorder keeps is exact.
class SteppedPlayerRig {
public:
    using TimePoint = mivo_midi::TimeSource::TimePoint;
    using Wait = mivo_midi::test::SteppedTime::Wait;
    static constexpr std::chrono::microseconds kStep { 500 };

    explicit SteppedPlayerRig(const CL::ChangeLog& changelog = {});
    // Song "1" of `show`, without edits.
    explicit SteppedPlayerRig(mivo_midi::ShowData show);
    ~SteppedPlayerRig();

    // Plays from the song's start; returns the time its first clock sounds.
    TimePoint Play();
    // Steps the time on by `total` in steps of kStep, each waiting for the
    // threads `wait` names to be done with what is due.
    void Run(std::chrono::microseconds total, Wait wait = Wait::All);
    void RunUntil(TimePoint until, Wait wait = Wait::All);
    std::vector<mivo_midi::RecordedEvent> Recorded();

    std::shared_ptr<mivo_midi::test::SteppedTime> time;
    std::shared_ptr<mivo_midi::ManualTimeSource> guiTime;
    mivo_midi::ShowData show;
    std::unique_ptr<TestPlayer> player;

private:
    SteppedPlayerRig(mivo_midi::ShowData played, const CL::ChangeLog& changelog);
};

// One MIDI clock of the test show.
constexpr std::chrono::nanoseconds kClock { 1000000000LL / 48 };

} // namespace midi_player_test
