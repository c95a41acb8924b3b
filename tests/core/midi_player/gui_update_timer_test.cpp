#include "PlayerRig.h"

#include <Watchdog.h>

#include <mivo_core/notify/EventObserver.h>
#include <mivo_midi_app_core/MidiAppGuiUpdate.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace midi_player_test;
using namespace std::chrono_literals;

namespace {

const auto kStep = std::chrono::milliseconds(10);

// The playhead positions the GUI is sent.
class Playheads {
public:
    Playheads()
    {
        observer_.SetCallbackFunc(
            [this](int, int value, const char*, void*) {
                std::lock_guard lock(mutex_);
                ticks_.push_back(static_cast<unsigned int>(value));
                added_.notify_all();
            },
            nullptr);
        observer_.RegisterPlayhead(13);
    }
    std::vector<unsigned int> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(ticks_, {});
    }
    bool WaitForCount(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return added_.wait_for(lock, 20s, [&] { return ticks_.size() >= count; });
    }

private:
    notify::EventObserver observer_;
    std::mutex mutex_;
    std::condition_variable added_;
    std::vector<unsigned int> ticks_;
};

bool Installed(MidiPlayer& player)
{
    auto* installed = dynamic_cast<gui::MidiAppGuiUpdate*>(&gui::GetGuiUpdate());
    return installed && &installed->GetPlayer() == &player;
}

} // namespace

// A second of playing in steps of 10 ms: the timer shows the position 30
// times, each time the newest tick played (never a backlog), and nothing more
// once nothing changes.
TEST(GuiUpdateTimer, ShowsTheNewestPlayedTickThirtyTimesASecondWhilePlaying)
{
    mivo::test::RunWithWatchdog([] {
        PlayerRig rig;
        TestPlayer& p = *rig.player;
        Playheads heads;
        p.LoadSong("1");
        p.Play();
        rig.Settle();
        heads.Take(); // what the load and the start showed themselves
        std::vector<unsigned int> shown;
        std::vector<unsigned int> played;
        for (auto elapsed = kStep; elapsed <= 1000ms; elapsed += kStep) {
            ASSERT_TRUE(rig.time->AdvanceBy(kStep));
            rig.Settle();
            ASSERT_TRUE(rig.guiTime->AdvanceBy(kStep));
            for (unsigned int tick : heads.Take()) {
                shown.push_back(tick);
                played.push_back(p.GetMidiOutput().GetTickIndex());
            }
        }
        EXPECT_EQ(shown.size(), 30u);
        EXPECT_EQ(shown, played) << "each refresh shows the tick that sounds";
        for (std::size_t i = 1; i < shown.size(); ++i) {
            EXPECT_GT(shown[i], shown[i - 1]);
        }

        ASSERT_TRUE(rig.guiTime->AdvanceBy(100ms)); // nothing played meanwhile
        EXPECT_TRUE(heads.Take().empty());
        p.Stop();
        heads.Take();
        ASSERT_TRUE(rig.guiTime->AdvanceBy(100ms));
        EXPECT_TRUE(heads.Take().empty()) << "stopped: nothing to show";
    });
}

// The timer runs while the player plays and is stepped from another thread;
// Shutdown joins the output thread and then removes the GUI update with its
// timer, after which nothing waits on the timer's time and nothing is shown.
TEST(GuiUpdateTimer, ShutdownStopsTheTimerWhileItRuns)
{
    mivo::test::RunWithWatchdog([] {
        PlayerRig rig;
        TestPlayer& p = *rig.player;
        Playheads heads;
        p.LoadSong("1");
        p.Play();
        rig.Settle();
        std::atomic<bool> done { false };
        std::thread stepper([&] {
            // Once the player is shut down nothing waits on either time: keep
            // each step's wait for that short.
            while (!done.load()) {
                rig.time->AdvanceBy(kStep, 20ms);
                rig.guiTime->AdvanceBy(kStep, 20ms);
            }
        });
        EXPECT_TRUE(heads.WaitForCount(3));
        p.Shutdown();
        EXPECT_FALSE(Installed(p));
        done.store(true);
        stepper.join();
        heads.Take();
        EXPECT_FALSE(rig.guiTime->AdvanceBy(kStep, 50ms)) << "no timer waits any more";
        EXPECT_TRUE(heads.Take().empty());
    });
}
