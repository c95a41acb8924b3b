#pragma once

#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_midi/HowToPlayWithMidiClock.h>
#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/MidiOutputWin32.h>
#include <mivo_midi/MidiStreamCollection.h>
#include <mivo_midi/OutputKind.h>
#include <mivo_midi/RecorderSink.h>
#include <mivo_midi/SongFeeder.h>
#include <mivo_midi/StandardMidiClockImpl.h>
#include <mivo_midi/UserControls.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace mivo_midi::test {

// The engine wired up the way the player wires it, with a SongFeeder standing in
// for the show control: a clock on a chosen time source, the user's controls, the
// how-to-play object, the streams of a show and an output of a chosen kind.
class EngineRig {
public:
    struct Config {
        std::shared_ptr<TimeSource> time; // null: real time
        unsigned char kind = output_kind::Recorder;
        MidiOutputOptions options = MidiOutputOptions::GetDefaults();
        std::function<bool(unsigned int)> checkCaesura; // null: never
        std::function<void(MidiBuffer&)> afterFill; // adds to each buffer the song filled
        std::function<void(std::uint32_t)> cueSounded; // the output's cue callback
    };

    EngineRig(const ShowData& show, const std::string& songNumber, Config config);
    ~EngineRig();

    // Positions the song, primes the output and waits for the priming.
    void Prime(unsigned int tick = 0);
    // Arms clock and output; with `continuous` the clock runs at once.
    void Arm(bool continuous = true);
    void Play(unsigned int tick = 0)
    {
        Prime(tick);
        Arm(true);
    }
    // Waits (real time) for the output's stopped callback.
    bool WaitForStop(std::chrono::milliseconds limit = std::chrono::seconds(20));
    int StopCount() const { return stops_.load(); }

    std::vector<RecordedEvent> Recorded() const;

    // Pieces, for tests that drive them directly.
    std::shared_ptr<TimeSource> time;
    UserControls controls;
    std::unique_ptr<StandardMidiClockImpl> clock;
    std::unique_ptr<HowToPlayWithMidiClock> howToPlay;
    std::unique_ptr<MidiStreamCollection> streams;
    std::unique_ptr<SongFeeder> feeder;
    std::recursive_mutex playerLock;
    std::unique_ptr<MidiOutputWin32> output;

    std::atomic<int> idleOffCalls { 0 };
    std::vector<unsigned int> GuiTicks() const;
    std::function<void()> onStopped; // runs inside the stopped callback

private:
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::atomic<int> stops_ { 0 };
    std::vector<unsigned int> guiTicks_;
};

// (channel, note) pairs that a recording leaves sounding.
std::set<std::pair<int, int>> HangingNotes(const std::vector<RecordedEvent>& events);

// Manual time for a rig; auto-advance plays as fast as the machine goes.
std::shared_ptr<ManualTimeSource> MakeManualTime(
    ManualTimeSource::Mode mode = ManualTimeSource::Mode::Manual);

} // namespace mivo_midi::test
