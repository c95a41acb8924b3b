#include "MixerTestShow.h"

#include <Watchdog.h>

#include <mivo_midi_app_core/BellwynMixer.h>

#include <notify/CallbackDispatcher.h>
#include <notify/Names.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace mixer_test;

namespace {

class MixerConcurrencyTest : public ShowFolderTest {};

// The GUI thread changes settings and switches songs while the player's
// threads report song loads and sounding programs, and the mixer is saved
// meanwhile: no race, no deadlock, and the saved file stays loadable.
TEST_F(MixerConcurrencyTest, SettersBusMessagesAndSavesInterleave)
{
    const auto show = MakeShow({ { "1", { { 0, "Alto", 1 }, { 1, "Bass", 2 } } }, { "2", { { 0, "Alto", 1 } } } });
    mivo::test::RunWithWatchdog([&] {
        ActiveSongNumber active("1");
        BellwynMixer mixer(active, show);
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

} // namespace
