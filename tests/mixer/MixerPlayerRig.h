#pragma once

#include <PlayerRig.h>

#include <mivo_midi_app_core/BellwynMixer.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_core/notify/EventObserver.h>
#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/RecorderSink.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mixer_test {

// The player the mixer sends to: a recording output on a stepped clock over a
// show built in code, with the show's active changelog. The show is kept here,
// so the player and a mixer built over it can share it.
class PlayerForShow {
public:
    using Mode = mivo_midi::ManualTimeSource::Mode;

    explicit PlayerForShow(
        mivo_midi::ShowData show, const CL::ChangeLog& changelog = {}, Mode mode = Mode::Manual);
    ~PlayerForShow();

    midi_player_test::TestPlayer& Player() { return *player; }
    mivo_midi::RecorderSink& Recorder();
    // Returns once the output has done what it was asked.
    void Settle();
    // Plays on for `beats` quarter notes of the stepped clock (120 bpm).
    void PlayBeats(int beats);

    std::shared_ptr<mivo_midi::ManualTimeSource> time;
    mivo_midi::ShowData show;
    std::unique_ptr<midi_player_test::TestPlayer> player;
};

// Two songs ("1", "2") of 16 beats at 120 bpm; in each, one note every eighth
// on track 1 "Piano" (channel 1, program 0), track 2 "Alto" (a voice, channel
// 2, program 52) and track 3 "Bass" (channel 3, program 33).
mivo_midi::ShowData MixShow();
// A player with song "1" of a one-track show loaded, for tests of the mixer's
// data that only need something to send to.
std::unique_ptr<PlayerForShow> IdlePlayer();

// Program changes the GUI is told of, as "track:program".
class ProgramChangeLog {
public:
    ProgramChangeLog();
    std::vector<std::string> Take();
    bool WaitFor(const std::string& entry, std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    notify::EventObserver observer_;
    std::mutex mutex_;
    std::condition_variable added_;
    std::vector<std::string> entries_;
};

} // namespace mixer_test
