#include "OutputRig.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace show_control_test;

namespace {

// The GUI thread seeks, exits, loads songs and reads the position while the
// output thread fills buffers (running into the next song by attacca, turning
// loops, stopping at caesuras), as fast as the machine goes. Nothing may
// deadlock, race (ThreadSanitizer) or throw, and the position stays inside the
// loaded song.
TEST(ShowControlConcurrency, SeeksAndLoadsWhileTheOutputFills)
{
    mivo::test::RunWithWatchdog(
        [] {
            ChangeLogBuilder edits;
            edits.Attacca("1", 1).Repeat(960, 1920, 3).Cut(2880, 3840).Vamp(4800, 5760, 0).Caesura(6720);
            edits.Skip(960, 2880, "2").Caesura(1000, "2").Repeat(3840, 4800, 2, "2");
            OutputRig out(edits.Build(), 2);
            out.rig.Load("1");
            std::mt19937 random(7);
            std::atomic<bool> done { false };
            std::thread reader([&] {
                while (!done.load()) {
                    out.rig.control->GetTickIndex();
                    out.rig.control->GetFlowControlStatus();
                    out.rig.control->HasPendingCaesura();
                    std::this_thread::yield();
                }
            });
            for (int i = 0; i < 300; ++i) {
                if (!out.output->PlaybackIsActive()) {
                    std::lock_guard playerLock(out.playerLock);
                    out.Play();
                }
                std::lock_guard playerLock(out.playerLock);
                switch (random() % 5) {
                case 0:
                case 1: {
                    // A seek while playing: the show control alone moves the stream.
                    out.rig.control->ResetCaesuraState(0);
                    out.rig.control->ReceivedSeekFromUser();
                    out.rig.control->Seek(static_cast<unsigned int>(random() % kSongEnd));
                    out.output->AllNotesOff();
                    break;
                }
                case 2:
                    out.rig.control->FlowControlExit();
                    break;
                case 3: {
                    // A song load: stop, load, reset the output and play again.
                    out.output->DisarmPlayback();
                    out.rig.song.Set(random() % 2 ? "1" : "2");
                    out.rig.control->LoadSong();
                    out.output->ResetMidiOutput();
                    out.Play();
                    break;
                }
                default:
                    out.rig.control->SetTrackIsMuted(1, random() % 2 == 0);
                    break;
                }
                const unsigned int tick = out.rig.control->GetTickIndex();
                EXPECT_LE(tick, kSongEnd);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            done.store(true);
            reader.join();
            std::lock_guard playerLock(out.playerLock);
            out.output->DisarmPlayback();
        },
        std::chrono::seconds(120));
}

} // namespace
