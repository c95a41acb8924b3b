// The output's thread waits for the player's lock to report a stop of its own;
// what the lock holder asks of the output meanwhile must not wait for it.
#include "EngineRig.h"
#include "SongFixture.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;

namespace {

constexpr int kRounds = 8;
constexpr unsigned short kPiano = 1;

ShowData OneBarShow()
{
    SongData song = SongBuilder("1")
                        .Tempo(0, 120)
                        .Meter(0, 4, 4, 24)
                        .Track(TrackBuilder(kPiano, "Piano", 0).Note(0, 470, 60).Note(960, 470, 64))
                        .EndTick(1920)
                        .Build();
    std::vector<SongData> songs;
    songs.push_back(std::move(song));
    return MakeShow(std::move(songs));
}

EngineRig::Config SteppedByHand()
{
    EngineRig::Config config;
    config.time = MakeManualTime(ManualTimeSource::Mode::Manual);
    config.options.realTimePriority = false;
    // A wait that gives up would hide a hand-off that never came.
    config.options.threadWaitMilliseconds = 20000;
    return config;
}

// Plays the song to its end while `lock` is held: the thread then waits for it.
void PlayToTheEnd(EngineRig& rig)
{
    rig.Play(0);
    static_cast<ManualTimeSource&>(*rig.time).AdvanceBy(SecondsToDuration(10.0), 200ms);
    for (int i = 0; i < 20000 && rig.output->PlaybackIsActive(); ++i) {
        std::this_thread::sleep_for(1ms);
    }
}

TEST(MidiOutputHandOff, CommandsOfTheLockHolderGoOutWhileTheThreadWaitsForTheLock)
{
    mivo::test::RunWithWatchdog(
        [] {
            const ShowData show = OneBarShow();
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(round);
                EngineRig rig(show, "1", SteppedByHand());
                {
                    std::lock_guard playerLock(rig.playerLock);
                    PlayToTheEnd(rig);
                    ASSERT_FALSE(rig.output->PlaybackIsActive());
                    rig.output->SetTrackVolume(kPiano, 5);
                    rig.output->AllNotesOff();
                    EXPECT_TRUE(rig.output->WaitUntilIdle(20s));
                    const auto recorded = rig.Recorded();
                    EXPECT_TRUE(std::any_of(recorded.begin(), recorded.end(), [](const RecordedEvent& e) {
                        return e.Kind() == 0xB0 && e.data1 == 7 && e.data2 == 5;
                    })) << "the volume was sent while the stop waited";
                    EXPECT_EQ(rig.StopCount(), 0);
                }
                EXPECT_TRUE(rig.WaitForStop());
            }
        },
        std::chrono::seconds(120));
}

TEST(MidiOutputHandOff, TheOutputGoesWhileItsThreadWaitsForTheLockOnceTheHolderLetsGo)
{
    mivo::test::RunWithWatchdog(
        [] {
            const ShowData show = OneBarShow();
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(round);
                auto rig = std::make_unique<EngineRig>(show, "1", SteppedByHand());
                std::atomic<bool> parked { false };
                std::thread holder([&] {
                    std::lock_guard playerLock(rig->playerLock);
                    PlayToTheEnd(*rig);
                    parked = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(round * 2));
                });
                while (!parked.load()) {
                    std::this_thread::sleep_for(1ms);
                }
                // Joins the thread: it reports the stop once it has the lock, or
                // drops it when told to quit first.
                rig->output.reset();
                holder.join();
                EXPECT_LE(rig->StopCount(), 1);
                rig.reset();
            }
        },
        std::chrono::seconds(120));
}

} // namespace
