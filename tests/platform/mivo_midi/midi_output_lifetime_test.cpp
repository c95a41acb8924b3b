#include "EngineRig.h"
#include "SongFixture.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;

namespace {

ShowData BusyShow()
{
    std::vector<SongData> songs;
    songs.push_back(MakeBusySong("1", 16, 16));
    return MakeShow(std::move(songs));
}

EngineRig::Config RealTime()
{
    EngineRig::Config config; // steady clock: the output thread really sleeps and plays
    config.options.threadWaitMilliseconds = 1000;
    return config;
}

TEST(MidiOutputLifetimeTest, DestroyingAPlayingOutputStopsAndJoinsItsThread)
{
    mivo::test::RunWithWatchdog([] {
        const ShowData show = BusyShow();
        for (int round = 0; round < 3; ++round) {
            EngineRig rig(show, "1", RealTime());
            rig.Play(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(40 + 30 * round));
            EXPECT_TRUE(rig.output->PlaybackIsActive());
            EXPECT_GT(rig.output->GetRecorder()->GetCount(), 0u);
            rig.output.reset(); // the output first, while it plays
            rig.clock.reset();
        }
    });
}

TEST(MidiOutputLifetimeTest, DestroyingTheClockFirstStopsTheOutputThreadAndSilencesIt)
{
    mivo::test::RunWithWatchdog([] {
        const ShowData show = BusyShow();
        EngineRig rig(show, "1", RealTime());
        rig.Play(0);
        std::this_thread::sleep_for(80ms);
        rig.clock.reset(); // the player's order: the clock is deleted before the output
        EXPECT_FALSE(rig.output->PlaybackIsActive());
        const std::size_t recorded = rig.output->GetRecorder()->GetCount();
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(rig.output->GetRecorder()->GetCount(), recorded); // nothing plays any more
        // Calls after the clock is gone still work, straight to the sink.
        rig.output->AllNotesOff();
        rig.output->SetTrackVolume(1, 10);
        EXPECT_FALSE(rig.output->ArmPlayback());
        rig.output->DisarmPlayback();
        // Every note that went out was released.
        std::set<std::pair<int, int>> sounding;
        for (const RecordedEvent& e : rig.output->GetRecorder()->GetEvents()) {
            if (e.IsNoteOn()) {
                sounding.insert({ e.Channel(), e.data1 });
            } else if (e.IsNoteOff()) {
                sounding.erase({ e.Channel(), e.data1 });
            }
        }
        EXPECT_TRUE(sounding.empty());
        rig.output.reset();
    });
}

TEST(MidiOutputLifetimeTest, TransportFromManyThreadsWhilePlayingKeepsTheOutputConsistent)
{
    mivo::test::RunWithWatchdog([] {
        const ShowData show = BusyShow();
        EngineRig rig(show, "1", RealTime());
        rig.Play(0);
        std::atomic<bool> stop { false };
        std::thread mixer([&] {
            int i = 0;
            while (!stop.load()) {
                rig.output->SetTrackVolume(
                    static_cast<unsigned short>(1 + i % 16), static_cast<unsigned char>(i % 128));
                rig.output->SetAllTracksPan({ { 2, 30 }, { 3, 90 } });
                rig.streams->MuteTrack(static_cast<unsigned short>(1 + i % 16));
                rig.output->SendAllNotesOff(static_cast<unsigned short>(1 + i % 16));
                rig.streams->UnmuteTrack(static_cast<unsigned short>(1 + i % 16));
                ++i;
                std::this_thread::sleep_for(1ms);
            }
        });
        for (int i = 0; i < 6; ++i) {
            std::this_thread::sleep_for(25ms);
            std::lock_guard playerLock(rig.playerLock);
            rig.output->DisarmPlayback();
            rig.output->AllNotesOff();
            rig.Prime(static_cast<unsigned int>(i * 1920));
            rig.Arm(true);
            (void)rig.output->GetTickIndex();
        }
        stop.store(true);
        mixer.join();
        rig.output->DisarmPlayback();
        EXPECT_TRUE(rig.output->WaitUntilIdle());
        EXPECT_FALSE(rig.output->PlaybackIsActive());
        // Through all of it, every note that went out was released in the end:
        // by its note-off or by an all-notes-off on its channel.
        RecorderSink& recorder = *rig.output->GetRecorder();
        ASSERT_EQ(recorder.GetDropped(), 0u) << "the recorder overflowed";
        std::set<std::pair<int, int>> sounding;
        for (const RecordedEvent& e : recorder.GetEvents()) {
            if (e.IsNoteOn()) {
                sounding.insert({ e.Channel(), e.data1 });
            } else if (e.IsNoteOff()) {
                sounding.erase({ e.Channel(), e.data1 });
            } else if (e.Kind() == 0xB0 && (e.data1 == 123 || e.data1 == 120)) {
                std::erase_if(sounding, [&](const auto& note) { return note.first == e.Channel(); });
            }
        }
        EXPECT_TRUE(sounding.empty()) << sounding.size() << " notes left sounding";
        // The output still plays after the storm: a last start is heard.
        const std::size_t before = recorder.GetCount();
        rig.Play(0);
        std::this_thread::sleep_for(50ms);
        rig.output->DisarmPlayback();
        EXPECT_GT(recorder.GetCount(), before);
    });
}

// The mixer may call an output while it starts (the player published it before
// Initialize): a command then runs either on its caller's thread before the
// threads start, or on the thread that sends after, never on both at once.
// (ThreadSanitizer, which runs this in the concurrency pass, sees it.)
TEST(MidiOutputLifetimeTest, CommandsPostedWhileTheOutputStartsNeverRunBesideItsThreads)
{
    mivo::test::RunWithWatchdog([] {
        for (int round = 0; round < 20; ++round) {
            StandardMidiClockImpl clock; // real time: a sending thread starts too
            auto output = std::make_unique<MidiOutputWin32>(
                output_kind::Recorder, [](MidiBuffer&) {}, nullptr, nullptr, nullptr, nullptr, clock,
                nullptr);
            std::atomic<bool> started { false };
            std::atomic<bool> stop { false };
            std::thread mixer([&] {
                while (!stop.load()) {
                    output->SetTrackVolume(1, 90);
                    output->AllNotesOff();
                    output->ResetMidiOutput();
                    started.store(true);
                }
            });
            while (!started.load()) {
                std::this_thread::yield();
            }
            output->Initialize(output_kind::Recorder);
            std::this_thread::sleep_for(2ms);
            stop.store(true);
            mixer.join();
            EXPECT_TRUE(output->WaitUntilIdle());
            EXPECT_TRUE(output->HasSendingThread());
            output.reset();
        }
    });
}

} // namespace
