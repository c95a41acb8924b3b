#include "MixerTestShow.h"

#include <Watchdog.h>

#include <mivo_midi_app_core/BellwynMixer.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace mixer_test;

namespace {

class MixerConcurrencyTest : public ShowFolderTest { };

// The GUI thread changes settings and switches songs while the player's
// threads report song loads and sounding programs, and the mixer is saved
// meanwhile: no race, no deadlock, and the saved file stays loadable.
TEST_F(MixerConcurrencyTest, SettersBusMessagesAndSavesInterleave)
{
    const auto show
        = MakeShow({ { "1", { { 0, "Alto", 1 }, { 1, "Bass", 2 } } }, { "2", { { 0, "Alto", 1 } } } });
    mivo::test::RunWithWatchdog([&] {
        ActiveSongNumber active("1");
        BellwynMixer mixer(active, show, Player());
        std::atomic<bool> stop { false };
        std::thread bus([&] {
            std::map<unsigned short, unsigned char> reported { { 0, 10 }, { 1, 11 } };
            while (!stop) {
                notify::callbackDispatcher.Notify(notify::names::currentProgramIds, &reported);
                notify::callbackDispatcher.Notify(notify::names::songLoaded, nullptr);
            }
        });
        std::thread saver([&] {
            do { // at least once, however fast the GUI loop ends
                mixer.SaveToFile();
            } while (!stop);
        });
        for (int i = 0; i < 2000; ++i) {
            active.Set(i % 2 == 0 ? "1" : "2");
            mixer.SetTrackVolume(0, static_cast<std::uint8_t>(i));
            mixer.ToggleVocalTracksAreMuted();
            (void)mixer.GetTrackProgramId(0);
        }
        stop = true;
        bus.join();
        saver.join();
        active.Set("1");
        EXPECT_NO_THROW(mixer.LoadFromFile());
        EXPECT_NO_THROW(mixer.TestSerialization());
    });
}

// At an attacca the output thread loads the next song itself, and the mixer
// sends that song's mix from the same thread. A shutdown that comes meanwhile
// holds the player's transport lock while it waits for the output thread to
// end: the mixer's sends must get through without that lock.
TEST_F(MixerConcurrencyTest, ShutdownDuringAnAttaccaSongLoadDoesNotHang)
{
    mivo::test::RunWithWatchdog([&] {
        PlayerForShow rig(MixShow(), show_control_test::ChangeLogBuilder().Attacca("1", 1).Build(),
            PlayerForShow::Mode::AutoAdvance);
        auto& player = rig.Player();
        const auto testThread = std::this_thread::get_id();
        std::atomic<bool> entered { false };
        struct Hook {
            ~Hook() { notify::callbackDispatcher.RemoveCallbacksForTarget(this); }
        } hook;
        // Registered before the mixer's, so it runs first: it holds the output
        // thread in the song load until the shutdown has begun.
        notify::callbackDispatcher.AddCallback(&hook, notify::names::songLoaded, [&](void*) {
            if (std::this_thread::get_id() == testThread) {
                return;
            }
            entered = true;
            for (int i = 0; i < 5000 && !player.IsShutDown(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        {
            BellwynMixer mixer(player);
            player.LoadSong("1");
            player.Play();
            for (int i = 0; i < 20000 && !entered; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(entered);
            player.Shutdown();
            EXPECT_EQ(player.GetActiveSongNumber().Get(), "2");
        }
    });
}

} // namespace
