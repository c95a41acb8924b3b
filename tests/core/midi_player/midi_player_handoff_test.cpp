// The seam between the transport (GUI thread) and the output's preparing
// thread: whichever of them waits for the other, neither may wait for ever.
// Every case runs several rounds, since a missed hand-off shows only in some.
#include "PlayerRig.h"

#include <Watchdog.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace midi_player_test;
using show_control_test::ChangeLogBuilder;
using Mode = mivo_midi::ManualTimeSource::Mode;
using namespace std::chrono_literals;

namespace {

constexpr int kRounds = 8;

// Engine errors as the user would hear of them. A wait that had to give up
// says so here ("did not stop within", "did not finish within").
class EngineErrors {
public:
    EngineErrors()
    {
        notify::callbackDispatcher.AddCallback(this, notify::names::engineError, [this](void* payload) {
            std::lock_guard lock(mutex_);
            errors_.push_back(*static_cast<const std::string*>(payload));
        });
    }
    ~EngineErrors() { notify::callbackDispatcher.RemoveCallbacksForTarget(this); }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(errors_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> errors_;
};

// Long waits: a wait that gives up would hide a hand-off that never came.
void UseLongThreadWaits()
{
    auto options = mivo_midi::MidiOutputOptions::GetDefaults();
    options.threadWaitMilliseconds = 20000;
    mivo_midi::MidiOutputOptions::SetDefaults(options);
}

// The rig's player made again after the long waits are set, so that its
// output takes them.
void UseFreshPlayerWithLongWaits(PlayerRig& rig)
{
    UseLongThreadWaits();
    rig.player.reset();
    rig.player = std::make_unique<TestPlayer>(rig.show, rig.time);
}

// A test player whose fills can be held at a gate, to catch the output in the
// middle of a priming.
class GatedPlayer : public TestPlayer {
public:
    GatedPlayer(mivo_midi::ShowData& show, std::shared_ptr<mivo_midi::TimeSource> time)
        : TestPlayer(show, std::move(time))
    {
        CreateMidiOutput(mivo_midi::output_kind::Recorder); // again, now with the gate
    }
    // The output thread may stand at the gate: it goes before the gate does.
    ~GatedPlayer() override { Shutdown(); }

    void Close()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        held_ = false;
    }
    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = false;
        }
        changed_.notify_all();
    }
    // Waits until a fill stands at the closed gate.
    bool WaitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [this] { return held_; });
    }

protected:
    std::unique_ptr<mivo_midi::MidiOutput> MakeMidiOutput_(unsigned char outputKind,
        mivo_midi::MidiOutput::FillBufferCallback fillBuffer, mivo_midi::MidiOutput::GuiTickCallback guiTick,
        mivo_midi::MidiOutput::OutputStoppedCallback outputStopped,
        mivo_midi::MidiOutput::ConductorIdleOffCallback conductorIdleOff,
        mivo_midi::MidiOutput::CheckCaesuraCallback checkCaesura, MidiClock& clock,
        std::recursive_mutex* lock) override
    {
        auto gated = [this, fill = std::move(fillBuffer)](MidiBuffer& buffer) {
            {
                std::unique_lock gate(mutex_);
                if (closed_) {
                    held_ = true;
                    changed_.notify_all();
                    changed_.wait(gate, [this] { return !closed_; });
                }
            }
            fill(buffer);
        };
        return TestPlayer::MakeMidiOutput_(outputKind, std::move(gated), std::move(guiTick),
            std::move(outputStopped), std::move(conductorIdleOff), std::move(checkCaesura), clock, lock);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    bool held_ = false;
};

std::unique_ptr<GatedPlayer> MakeGatedPlayer(PlayerRig& rig)
{
    rig.player.reset();
    UseLongThreadWaits();
    return std::make_unique<GatedPlayer>(rig.show, rig.time);
}

// Holds the preparing thread in the song load of an attacca (its song-loaded
// message) until `release` says so, meanwhile doing what the mixer does there.
class AttaccaHook {
public:
    AttaccaHook(TestPlayer& player, std::function<bool()> release)
        : player_(player)
        , testThread_(std::this_thread::get_id())
    {
        notify::callbackDispatcher.AddCallback(this, notify::names::songLoaded, [this, release](void*) {
            if (std::this_thread::get_id() == testThread_ || entered_.exchange(true)) {
                return;
            }
            for (int i = 0; i < 20000 && !release(); ++i) {
                std::this_thread::sleep_for(1ms);
            }
            // The mix of the new song, as the mixer sends it from this thread.
            player_.SetTrackVolume(1, 90);
            player_.SetTrackIsMuted(2, false);
            player_.SetAllTracksPan({ { 1, 64 } });
        });
    }
    ~AttaccaHook() { notify::callbackDispatcher.RemoveCallbacksForTarget(this); }
    bool WaitUntilEntered()
    {
        for (int i = 0; i < 20000 && !entered_.load(); ++i) {
            std::this_thread::sleep_for(1ms);
        }
        return entered_.load();
    }

private:
    TestPlayer& player_;
    std::thread::id testThread_;
    std::atomic<bool> entered_ { false };
};

TEST(MidiPlayerHandOff, PlayWaitsForAPrimingUnderWayAndStopOrShutdownDuringItReturn)
{
    mivo::test::RunWithWatchdog(
        [] {
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(round);
                PlayerRig rig({}, 2, Mode::AutoAdvance);
                auto player = MakeGatedPlayer(rig);
                EngineErrors errors;
                GatedPlayer& p = *player;
                p.LoadSong("1");
                p.GetMidiOutput().WaitForPriming();
                p.Close();
                p.Seek(960); // the output primes from there and is held in its fill
                ASSERT_TRUE(p.WaitUntilHeld());
                std::thread opener([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
                    p.Open();
                });
                switch (round % 3) {
                case 0:
                    p.Play(); // waits for the priming, then plays from 960
                    p.Stop();
                    break;
                case 1:
                    p.Stop(); // nothing plays: nothing to wait for
                    p.Play();
                    p.Stop();
                    break;
                default:
                    p.Shutdown(); // joins the thread once its fill is let go
                    EXPECT_TRUE(p.IsShutDown());
                    break;
                }
                opener.join();
                EXPECT_FALSE(p.GetOutputShouldRun());
                EXPECT_EQ(p.GetPlayerState(), Player::Stopped);
                player.reset();
                EXPECT_TRUE(errors.Take().empty());
            }
        },
        std::chrono::seconds(120));
}

TEST(MidiPlayerHandOff, AStopExactlyAtAnAttaccaReturnsAndTheNextSongStaysLoaded)
{
    mivo::test::RunWithWatchdog(
        [] {
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(round);
                PlayerRig rig(ChangeLogBuilder().Attacca("1", 1).Build(), 2, Mode::AutoAdvance);
                UseFreshPlayerWithLongWaits(rig);
                EngineErrors errors;
                TestPlayer& p = *rig.player;
                // Let go once the stop is under way: it has marked the player stopped
                // and waits (holding playerLock) for the output to stop.
                AttaccaHook hook(p, [&] { return p.GetPlayerState() != Player::Playing; });
                p.LoadSong("1");
                TransportLog log;
                p.Play();
                ASSERT_TRUE(hook.WaitUntilEntered());
                p.Stop();
                EXPECT_FALSE(p.GetOutputShouldRun());
                EXPECT_EQ(p.GetPlayerState(), Player::Stopped);
                EXPECT_EQ(p.GetActiveSongNumber().Get(), "2");
                rig.Settle();
                // The song's end of the run that was stopped is never reported.
                p.GetMidiOutput().WaitUntilIdle();
                for (const std::string& entry : log.Take()) {
                    EXPECT_NE(entry, "atEnd");
                }
                EXPECT_TRUE(errors.Take().empty());
            }
        },
        std::chrono::seconds(120));
}

TEST(MidiPlayerHandOff, AShutdownDuringAnAttaccaReturns)
{
    mivo::test::RunWithWatchdog(
        [] {
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(round);
                PlayerRig rig(ChangeLogBuilder().Attacca("1", 1).Build(), 2, Mode::AutoAdvance);
                UseFreshPlayerWithLongWaits(rig);
                EngineErrors errors;
                TestPlayer& p = *rig.player;
                AttaccaHook hook(p, [&] { return p.IsShutDown(); });
                p.LoadSong("1");
                p.Play();
                ASSERT_TRUE(hook.WaitUntilEntered());
                p.Shutdown();
                EXPECT_EQ(p.GetActiveSongNumber().Get(), "2");
                EXPECT_EQ(p.GetPlayerState(), Player::Stopped);
                EXPECT_TRUE(errors.Take().empty());
            }
        },
        std::chrono::seconds(120));
}

// The preparing thread is held where it prepares the song an attacca runs into
// (the changelog changed since it was read first, or the song after the next
// one) until a stop or a shutdown is under way: preparing takes no lock the
// transport holds while it waits.
TEST(MidiPlayerHandOff, AStopOrShutdownWhileTheNextSongIsPreparedReturns)
{
    mivo::test::RunWithWatchdog(
        [] {
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(round);
                const CL::ChangeLog edits = ChangeLogBuilder().Attacca("1", 1).Attacca("2", 1).Build();
                PlayerRig rig(edits, 3, Mode::AutoAdvance);
                UseFreshPlayerWithLongWaits(rig);
                EngineErrors errors;
                TestPlayer& p = *rig.player;
                const bool shutDown = round % 2 == 1;
                const auto testThread = std::this_thread::get_id();
                std::atomic<bool> entered { false };
                p.control->onPrepareSong = [&] {
                    // Not in a priming, which the transport waits for.
                    if (std::this_thread::get_id() == testThread || entered.load()
                        || !p.GetOutputShouldRun()) {
                        return;
                    }
                    entered.store(true);
                    for (int i = 0; i < 20000; ++i) {
                        if (shutDown ? p.IsShutDown() : p.GetPlayerState() != Player::Playing) {
                            break;
                        }
                        std::this_thread::sleep_for(1ms);
                    }
                };
                p.LoadSong("1"); // prepared in the priming
                p.Play();
                // Read again by the preparing thread.
                PrepareForTestPlayer(rig.show, edits);
                for (int i = 0; i < 20000 && !entered.load(); ++i) {
                    std::this_thread::sleep_for(1ms);
                }
                ASSERT_TRUE(entered.load());
                std::this_thread::sleep_for(std::chrono::milliseconds(round));
                if (shutDown) {
                    p.Shutdown();
                    EXPECT_TRUE(p.IsShutDown());
                } else {
                    p.Stop();
                    EXPECT_FALSE(p.GetOutputShouldRun());
                }
                EXPECT_EQ(p.GetPlayerState(), Player::Stopped);
                EXPECT_TRUE(errors.Take().empty());
            }
        },
        std::chrono::seconds(120));
}

// The preparing thread itself calls the transport: from a song load it runs
// (attacca) and from the report of the song's end, where it holds playerLock.
TEST(MidiPlayerHandOff, TransportCalledFromThePreparingThreadDoesNotWaitForItself)
{
    mivo::test::RunWithWatchdog(
        [] {
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(round);
                PlayerRig rig(ChangeLogBuilder().Attacca("1", 1).Build(), 2, Mode::AutoAdvance);
                UseFreshPlayerWithLongWaits(rig);
                EngineErrors errors;
                TestPlayer& p = *rig.player;
                const auto testThread = std::this_thread::get_id();
                const bool stopInLoad = round % 2 == 0;
                std::atomic<int> ends { 0 };
                struct Hook {
                    ~Hook() { notify::callbackDispatcher.RemoveCallbacksForTarget(this); }
                } hook;
                notify::callbackDispatcher.AddCallback(&hook, notify::names::songLoaded, [&](void*) {
                    if (stopInLoad && std::this_thread::get_id() != testThread) {
                        p.Stop();
                    }
                });
                notify::callbackDispatcher.AddCallback(
                    &hook, notify::names::stopped_at_end_of_song, [&](void*) {
                        // Once: play the song again from its start, from right here.
                        if (ends.fetch_add(1) == 0) {
                            p.Seek(0);
                            p.Play();
                        }
                    });
                TransportLog log;
                p.LoadSong("1");
                p.Play();
                if (stopInLoad) {
                    ASSERT_TRUE(log.WaitFor("song:2"));
                    ASSERT_TRUE(log.WaitFor("stopped"));
                    rig.Settle();
                    EXPECT_FALSE(p.GetOutputShouldRun());
                    EXPECT_EQ(p.GetPlayerState(), Player::Stopped);
                    EXPECT_EQ(ends.load(), 0);
                } else {
                    for (int i = 0; i < 20000 && ends.load() < 2; ++i) {
                        std::this_thread::sleep_for(1ms);
                    }
                    EXPECT_EQ(ends.load(), 2) << "the second run reaches its end too";
                }
                p.Shutdown();
                EXPECT_TRUE(errors.Take().empty());
            }
        },
        std::chrono::seconds(120));
}

} // namespace
