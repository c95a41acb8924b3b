#pragma once

#include "ShowControlRig.h"

#include <mivo_midi/MidiOutputWin32.h>
#include <mivo_midi/RecorderSink.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace show_control_test {

// A show control with a real output thread on a stepped clock, recording what
// it plays, wired the way the MIDI player wires them: the output fills through
// the show control, checks its caesuras, and reports a stop by itself, which
// the rig handles as the player does (a caesura stop moves the show position
// to the caesura; anything else is the end of the song).
class OutputRig {
public:
    explicit OutputRig(const CL::ChangeLog& changelog, int songs = 1,
        mivo_midi::ManualTimeSource::Mode mode = mivo_midi::ManualTimeSource::Mode::AutoAdvance,
        int threadWaitMilliseconds = 500);
    ~OutputRig();

    // Primes the output from the show position and plays in continuous mode.
    // Call with playerLock held or from the test's only thread.
    void Play();
    void Prime();
    // Waits (real time) until the output has stopped by itself `count` times in all.
    bool WaitForStops(int count, std::chrono::milliseconds limit = std::chrono::seconds(20));
    int CaesuraStops();
    int EndStops();
    // Recorded note-ons as "tick" (one song) or "song:tick".
    std::vector<std::string> Sounding();

    std::shared_ptr<mivo_midi::ManualTimeSource> time;
    ShowControlRig rig;
    std::recursive_mutex playerLock;
    std::unique_ptr<mivo_midi::MidiOutputWin32> output;

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    int caesuraStops_ = 0;
    int endStops_ = 0;
};

} // namespace show_control_test
