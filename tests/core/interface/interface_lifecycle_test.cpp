// The program shuts a player down at every show load and may drop it while it
// plays; nothing may hang or touch what is gone.

#include "InterfaceTestShow.h"

#include <Watchdog.h>

#include <kit/Exceptions.h>
#include <mivo_midi/midi_commands/CommandIds.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace interface_test;
using Mode = mivo_midi::ManualTimeSource::Mode;

namespace {

TEST(InterfaceLifecycle, ShutdownTwiceThenEveryCallIsHarmless)
{
    mivo::test::RunWithWatchdog([] {
        TempFolder temp;
        auto player = MakePlayer(WriteSmallShow(temp), nullptr, Mode::AutoAdvance);
        player->SetMidiSource(0);
        player->SetMidiCommand(midi_commands::Stop, 0x90, 0, 37);
        player->Play();
        player->Shutdown();
        player->Shutdown();
        EXPECT_TRUE(player->IsShutDown());
        EXPECT_TRUE(player->IsStopped());
        EXPECT_FALSE(player->HasMidiSource());
        EXPECT_NO_THROW({
            player->Play();
            player->Pause(false);
            player->Seek(960);
            player->NextSong();
            player->PrevSong();
            player->InjectMidiMessage({ 0x90, 37, 90 });
        });
        EXPECT_THROW(player->GetMidiOutput(), kit::RuntimeError);
        EXPECT_THROW(player->SetMidiSource(0), kit::RuntimeError);
        // What the show is does not need the player.
        EXPECT_EQ(player->GetSongNamesBySongNumber().size(), 2u);
        EXPECT_EQ(player->GetBarString("2", 1920), "2");
    });
}

TEST(InterfaceLifecycle, DroppedWhilePlaying)
{
    mivo::test::RunWithWatchdog([] {
        TempFolder temp;
        const std::string folder = WriteSmallShow(temp);
        for (Mode mode : { Mode::AutoAdvance, Mode::Manual }) {
            auto player = MakePlayer(folder, nullptr, mode);
            player->Play();
            EXPECT_TRUE(player->GetIsPlaying() || player->IsStopped());
            player.reset();
        }
    });
}

TEST(InterfaceLifecycle, RemoteCommandsWhileTheShowIsDropped)
{
    mivo::test::RunWithWatchdog([] {
        TempFolder temp;
        const std::string folder = WriteSmallShow(temp);
        auto player = MakePlayer(folder, nullptr, Mode::AutoAdvance);
        player->SetMidiSource(0);
        player->SetMidiCommand(midi_commands::Play, 0x90, 0, 36);
        player->SetMidiCommand(midi_commands::Stop, 0x90, 0, 37);
        std::atomic<bool> stop { false };
        std::atomic<int> sent { 0 };
        std::thread remote([&] {
            for (int i = 0; !stop.load(); ++i) {
                player->InjectMidiMessage({ 0x90, static_cast<unsigned char>(i % 2 ? 37 : 36), 90 });
                ++sent;
            }
        });
        while (sent.load() < 20) {
            std::this_thread::yield();
        }
        player->Shutdown();
        // The remote goes on sending into the shut-down player for a while.
        const int atShutdown = sent.load();
        PlayerLog log;
        while (sent.load() < atShutdown + 20) {
            std::this_thread::yield();
        }
        stop.store(true);
        remote.join();
        // Shut down it stays: the source is closed, nothing plays, and the Play
        // commands that came after reached no one.
        EXPECT_TRUE(player->IsShutDown());
        EXPECT_TRUE(player->IsStopped());
        EXPECT_FALSE(player->GetIsPlaying());
        EXPECT_FALSE(player->HasMidiSource());
        player->InjectMidiMessage({ 0x90, 36, 90 });
        EXPECT_TRUE(player->IsStopped());
        EXPECT_TRUE(log.Take().empty());
        player.reset();
    });
}

} // namespace
