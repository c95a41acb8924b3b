// The sending thread under load: what it must never do (allocate, lock) is
// counted on that thread alone while the rest of the engine is driven hard, and
// a preparing thread held up by the locks it fills under does not make it late.

#include "EngineRig.h"
#include "SongFixture.h"
#include "SteppedTime.h"
#include "ThreadProbe.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;

namespace {

ShowData BusyShow(int bars)
{
    std::vector<SongData> songs;
    songs.push_back(MakeBusySong("1", 16, bars));
    return MakeShow(std::move(songs));
}

std::thread::id SendingThreadOf(const MidiOutput& output)
{
    for (int i = 0; i < 2000 && output.GetSendingThreadId() == std::thread::id(); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    return output.GetSendingThreadId();
}

// Stops, moves and starts again, as the player's seek does.
void SeekWhilePlaying(EngineRig& rig, unsigned int tick)
{
    rig.output->DisarmPlayback();
    rig.clock->DisarmPlayback();
    rig.Play(tick);
}

// Lets the compiler know that `p` is used, so it keeps the allocation behind it:
// clang removes a new and its delete, or a malloc and its free, that nothing reads.
void Keep(void* p)
{
    asm volatile("" : : "r"(p) : "memory");
}

// The probe sees what it is there to see: C++ and C allocations, locks, and the
// page faults of the watched thread alone.
TEST(MidiSendingThreadTest, TheProbeCountsAllocationsLocksAndPageFaultsOfTheWatchedThread)
{
    if (!ThreadProbe::Available()) {
        GTEST_SKIP() << "the probe does not count under this sanitizer";
    }
    ASSERT_FALSE(ThreadProbe::Watch(std::thread::id())) << "nobody to watch";
    ASSERT_TRUE(ThreadProbe::Watch(std::this_thread::get_id()));
    auto allocated = std::make_unique<int>(1);
    Keep(allocated.get());
    void* c = std::malloc(16);
    Keep(c);
    c = std::realloc(c, 64);
    Keep(c);
    std::free(c);
    {
        std::mutex mutex;
        std::lock_guard held(mutex);
    }
    // Fresh pages, each touched once.
    constexpr std::size_t kPages = 64;
    void* pages = mmap(nullptr, kPages * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    for (std::size_t i = 0; i < kPages; ++i) {
        static_cast<volatile char*>(pages)[i * 4096] = 1;
    }
    ThreadProbe::Unwatch();
    munmap(pages, kPages * 4096);
    EXPECT_GE(ThreadProbe::Allocations(), 4u); // new, malloc, realloc, free
    EXPECT_GT(ThreadProbe::Locks(), 0u);
    EXPECT_GE(ThreadProbe::PageFaults(), static_cast<long>(kPages) / 2);

    // Another thread's faults are not this one's.
    ASSERT_TRUE(ThreadProbe::Watch(std::this_thread::get_id()));
    std::thread other([] {
        std::vector<char> big(kPages * 4096);
        for (std::size_t i = 0; i < big.size(); i += 4096) {
            static_cast<volatile char*>(big.data())[i] = 1;
        }
    });
    other.join();
    ThreadProbe::Unwatch();
    EXPECT_LT(ThreadProbe::PageFaults(), static_cast<long>(kPages) / 2);
}

// What the sending thread sends to: the recorder, an external MIDI port (a
// virtual ALSA port, or a JACK port where a JACK server runs) and the built-in
// synthesizer's ring (where the machine has an audio device or a JACK server).
struct SinkCase {
    const char* name;
    unsigned char kind;
};

class MidiSendingThreadSinkTest : public ::testing::TestWithParam<SinkCase> { };

// Mixer values, mutes and solos, silences, fades with their end reported, tempo scales,
// transpositions, seeks and a stop: the sending thread neither allocates nor
// takes a lock nor a page fault meanwhile, and no note is left sounding.
TEST_P(MidiSendingThreadSinkTest, TheSendingThreadNeverAllocatesLocksNorFaultsWhileTheEngineIsDrivenHard)
{
    const SinkCase sink = GetParam();
    if (sink.kind != output_kind::Recorder && !ThreadProbe::Available()) {
        // Under ThreadSanitizer nothing is counted, and the synthesizer's OpenMP
        // threads (uninstrumented) would be reported as races.
        GTEST_SKIP() << "nothing to count here without the probe";
    }
    mivo::test::RunWithWatchdog([sink] {
        const ShowData show = BusyShow(24);
        EngineRig::Config config; // real time: only then is there a sending thread
        config.kind = sink.kind;
        config.options.recorderCapacity = 1u << 20;
        auto made = std::make_unique<EngineRig>(show, "1", config);
        if (made->output->GetOutputKind() != config.kind && config.kind == output_kind::Synthesizer) {
            // No audio device: a JACK server, where one runs, has the synthesizer.
            made.reset();
            config.options.audioDriver = "jack";
            made = std::make_unique<EngineRig>(show, "1", config);
        }
        EngineRig& rig = *made;
        if (rig.output->GetOutputKind() != config.kind) {
            GTEST_SKIP() << "this machine has no " << sink.name;
        }
        ASSERT_TRUE(rig.output->HasSendingThread());
        const bool watched = ThreadProbe::Watch(SendingThreadOf(*rig.output));
        if (ThreadProbe::Available()) {
            ASSERT_TRUE(watched) << "the sending thread was not found: nothing would be counted";
        }

        rig.Play(0);
        for (int round = 0; round < 4; ++round) {
            std::this_thread::sleep_for(150ms);
            for (unsigned short track = 1; track <= 16; ++track) {
                rig.output->SetTrackVolume(track, static_cast<unsigned char>(60 + round * 10));
                rig.output->SetTrackPan(track, static_cast<unsigned char>(20 * round));
            }
            rig.output->SetTrackProgramId(3, static_cast<unsigned char>(round));
            rig.output->SetAllTracksProgramId({ { 4, 10 }, { 5, 11 } });
            rig.output->SendAllNotesOff(2);
            // Mutes and solos flip while the tracks' notes sound and are queued.
            rig.output->SetTrackMuted(static_cast<unsigned short>(6 + round), true);
            rig.output->SetTrackMuted(static_cast<unsigned short>(5 + round), false);
            rig.output->SetMutedTracks({ { 1, round % 2 == 0 }, { 7, true }, { 8, round % 2 != 0 } });
            rig.output->RampMasterGain(round % 2 == 0 ? 0.3 : 1.0, 0.1, 100 + round);
            rig.controls.SetTempoScale(round % 2 == 0 ? 1.5 : 0.8);
            rig.controls.SetTransposition(round - 2);
            std::this_thread::sleep_for(150ms);
            SeekWhilePlaying(rig, static_cast<unsigned int>(1920 * (round + 2)));
        }
        std::this_thread::sleep_for(200ms);
        rig.output->AllNotesOff();
        rig.output->ResetMidiOutput();
        rig.output->SetGlobalReverb(false);
        rig.output->DisarmPlayback();
        EXPECT_TRUE(rig.output->WaitUntilIdle());
        ThreadProbe::Unwatch();

        if (RecorderSink* recorder = rig.output->GetRecorder()) {
            EXPECT_GT(recorder->GetCount(), 1000u);
            EXPECT_TRUE(HangingNotes(rig.Recorded()).empty());
        }
        if (ThreadProbe::Available()) {
            EXPECT_EQ(ThreadProbe::Allocations(), 0u);
            EXPECT_EQ(ThreadProbe::Locks(), 0u);
            EXPECT_EQ(ThreadProbe::PageFaults(), 0);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Sinks, MidiSendingThreadSinkTest,
    ::testing::Values(SinkCase { "recorder", output_kind::Recorder },
        SinkCase { "MIDI port", output_kind::MidiPort },
        SinkCase { "synthesizer", output_kind::Synthesizer }),
    [](const ::testing::TestParamInfo<SinkCase>& info) {
        return std::string(info.param.kind == output_kind::Recorder ? "Recorder"
                : info.param.kind == output_kind::MidiPort          ? "MidiPort"
                                                                    : "Synthesizer");
    });

// The fill waits for a lock that another thread holds for 100 ms at a time (as
// the player's, the show control's and the changelog's locks may be): the
// look-ahead rides it out, so every event reaches the sending thread before its
// time and is sent at it. The time is stepped, and while the lock is held it
// moves on without waiting for the preparing thread: so a loaded machine's slow
// wakes make nothing late here, and an event the stall made late is seen as
// late by the whole stall, however slow the machine.
TEST(MidiSendingThreadTest, AFillHeldUpByLocksForAHundredMillisecondsLeavesNoEventLate)
{
    mivo::test::RunWithWatchdog([] {
        const ShowData show = BusyShow(8);
        std::mutex showControlLock;
        auto time = std::make_shared<SteppedTime>();
        EngineRig::Config config;
        config.time = time;
        config.options.recorderCapacity = 1u << 20;
        config.options.spinMicroseconds = 0; // stepped time never moves under a spinning thread
        config.options.realTimePriority = false;
        EngineRig rig(show, "1", config);
        // The rig's fill, behind the lock the show control's fill takes.
        std::mutex* lock = &showControlLock;
        auto* feeder = rig.feeder.get();
        auto output = std::make_unique<MidiOutputWin32>(
            output_kind::Recorder,
            [lock, feeder](MidiBuffer& buffer) {
                std::lock_guard guard(*lock);
                feeder->Fill(buffer);
            },
            nullptr, nullptr, nullptr, nullptr, *rig.clock, &rig.playerLock);
        output->SetOptions(config.options);
        rig.output.reset();
        rig.output = std::move(output);
        rig.output->Initialize(output_kind::Recorder);
        ASSERT_TRUE(rig.output->HasSendingThread());

        constexpr auto kStep = 250us;
        const auto run = [&](std::chrono::milliseconds span, SteppedTime::Wait wait) {
            const auto until = time->Now() + span;
            while (time->Now() < until) {
                ASSERT_TRUE(time->AdvanceBy(kStep, wait)) << "the engine did not settle";
            }
        };
        rig.Play(0);
        run(300ms, SteppedTime::Wait::All);
        // The first clock plays the instant it is armed: it may be handed over late.
        const std::size_t lateBefore = rig.output->GetLateHandovers();
        for (int hold = 0; hold < 3; ++hold) {
            {
                std::lock_guard guard(showControlLock);
                // Only the sending thread is waited for: the preparing one is stuck.
                run(100ms, SteppedTime::Wait::Made);
            }
            run(250ms, SteppedTime::Wait::All);
        }
        rig.output->DisarmPlayback();

        const auto events = rig.Recorded();
        ASSERT_GT(events.size(), 200u);
        TimeSource::Duration worst {};
        for (const RecordedEvent& e : events) {
            worst = std::max(worst, e.actual - e.scheduled);
        }
        EXPECT_EQ(rig.output->GetLateHandovers(), lateBefore);
        // Each event goes out at the first step at or after its time.
        EXPECT_LE(worst, std::chrono::duration_cast<TimeSource::Duration>(kStep))
            << "worst " << std::chrono::duration<double, std::milli>(worst).count() << " ms of "
            << events.size() << " events";
    });
}

} // namespace
