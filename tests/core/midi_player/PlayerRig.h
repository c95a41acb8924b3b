#pragma once

#include <ShowControlRig.h>

#include <mivo_midi_app_core/StandardMidiPlayer.h>

#include <mivo_core/notify/EventObserver.h>
#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/MidiOutputWin32.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace midi_player_test {

// An output that counts the player's disarms and resets.
class SpyOutput : public mivo_midi::MidiOutputWin32 {
public:
    using MidiOutputWin32::MidiOutputWin32;
    void DisarmPlayback() override;
    void ResetMidiOutput() override;

    std::atomic<int> disarms { 0 };
    std::atomic<int> resets { 0 };
};

// The show control of the test player, able to fake a caesura hit in autopilot.
class RigShowControl : public show_control_test::TestShowControl {
public:
    using TestShowControl::TestShowControl;
    void MarkHitCaesuraInAutoPilot();
    // The lock the buffer fill takes (tests hold it to stall the fill).
    std::recursive_mutex& Lock() { return showControlLock; }
    // Runs where the song an attacca runs into is prepared (set before playing).
    std::function<void()> onPrepareSong;
    std::atomic<int> songsPrepared { 0 };

protected:
    void PrepareSongExtras_(const PreparedSong& song) override;
};

// The concrete player a product would supply: a show control bound to the
// player's attacca and caesura-stop operations, over a recording output.
class TestPlayer : public StandardMidiPlayer {
public:
    TestPlayer(mivo_midi::ShowData& show, std::shared_ptr<mivo_midi::TimeSource> time);
    ~TestPlayer() override;

    ShowControl& GetShowControl() override { return *control; }
    MidiShowControl& GetMidiShowControl() override { return *control; }
    SpyOutput& Spy() { return static_cast<SpyOutput&>(GetMidiOutput()); }
    std::recursive_mutex& PlayerLock() { return playerLock; }

    std::unique_ptr<RigShowControl> control;

protected:
    std::unique_ptr<mivo_midi::MidiOutput> MakeMidiOutput_(unsigned char outputKind,
        mivo_midi::MidiOutput::FillBufferCallback fillBuffer, mivo_midi::MidiOutput::GuiTickCallback guiTick,
        mivo_midi::MidiOutput::OutputStoppedCallback outputStopped,
        mivo_midi::MidiOutput::ConductorIdleOffCallback conductorIdleOff,
        mivo_midi::MidiOutput::CheckCaesuraCallback checkCaesura, MidiClock& clock,
        std::recursive_mutex* lock) override;
};

// What the GUI hears of the transport, as text: "started", "stopped", "paused",
// "song:2", "caesura:960", "PickupBeat", "ClearPickupBeat"; and the bus's
// "atEnd" (stopped_at_end_of_song).
class TransportLog {
public:
    TransportLog();
    ~TransportLog();
    std::vector<std::string> Take();
    // Waits (real time) until `entry` has been logged.
    bool WaitFor(const std::string& entry, std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    void Add(std::string entry);
    notify::EventObserver observer_;
    std::mutex mutex_;
    std::condition_variable added_;
    std::vector<std::string> entries_;
};

// Makes `changelog` the active one with every song of `show` playing, and
// output threads that run without real-time priority and wait briefly.
void PrepareForTestPlayer(const mivo_midi::ShowData& show, const CL::ChangeLog& changelog);

// A show of `songs` songs (see show_control_test::MakeShow) with its active
// changelog, and a player over it on a stepped clock.
class PlayerRig {
public:
    explicit PlayerRig(const CL::ChangeLog& changelog = {}, int songs = 3,
        mivo_midi::ManualTimeSource::Mode mode = mivo_midi::ManualTimeSource::Mode::Manual);
    ~PlayerRig();

    // Returns once the output thread has done what it was asked.
    void Settle();

    std::shared_ptr<mivo_midi::ManualTimeSource> time;
    // The GUI update timer's time: it refreshes only when a test steps it.
    std::shared_ptr<mivo_midi::ManualTimeSource> guiTime;
    mivo_midi::ShowData show;
    std::unique_ptr<TestPlayer> player;
};

} // namespace midi_player_test
