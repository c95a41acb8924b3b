// Errors of the engine's parts reach the error callback of the object that owns
// them, on a thread that may take locks, and nothing of them goes to standard
// error; without a callback standard error keeps them.

#include "ThreadProbe.h"

#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/MidiInput.h>
#include <mivo_midi/MidiOutputWin32.h>
#include <mivo_midi/OutputKind.h>
#include <mivo_midi/StandardMidiClockImpl.h>
#include <mivo_midi/SteadyTimeSource.h>

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;

namespace {

// What an error callback was told, and on which thread.
class ErrorLog {
public:
    // The callback captures this, so the log must outlive every object holding it. Each call
    // records the text and the calling thread under the lock, then wakes waiters.
    std::function<void(const std::string&)> Callback()
    {
        return [this](const std::string& text) {
            std::lock_guard lock(mutex_);
            said_.emplace_back(text, std::this_thread::get_id());
            changed_.notify_all();
        };
    }

    // Waits until at least one entry is recorded; false if limit passes first.
    bool WaitForOne(std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return !said_.empty(); });
    }

    // Returns a copy taken under the lock, so the caller reads it while callbacks may still
    // arrive.
    std::vector<std::pair<std::string, std::thread::id>> Said()
    {
        std::lock_guard lock(mutex_);
        return said_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, std::thread::id>> said_;
};

// A port that refuses every reverb change: reported the way a real sink reports
// a failed send, on the thread that drives the sink.
class RefusingSink final : public MidiSink {
public:
    void Send(const SinkMessage&) override { }
    // The tests expect this to arrive as "the port refused a message: reverb".
    void SetGlobalReverb(bool) override { ReportError("the port refused a message", "reverb"); }
    std::string GetManufacturer() const override { return "test"; }
    std::string GetSubType() const override { return "refusing port"; }
};

class RefusingPortOutput final : public MidiOutputWin32 {
public:
    using MidiOutputWin32::MidiOutputWin32;
    // Puts the refusing sink in place of a real port when the output is initialized as a MIDI
    // port; the test then expects the kind to stay MidiPort.
    bool CreateKeysOutput() override
    {
        SetSink(std::make_shared<RefusingSink>(), output_kind::MidiPort);
        return true;
    }
};

MidiOutputOptions QuietOptions()
{
    // Defaults with realTimePriority turned off.
    MidiOutputOptions options = MidiOutputOptions::GetDefaults();
    options.realTimePriority = false;
    return options;
}

struct RefusingRig {
    // The conditional needs the cast so both branches share the shared_ptr<TimeSource> type: a
    // real-time rig runs on a SteadyTimeSource, a stepped one on a manual ManualTimeSource.
    explicit RefusingRig(bool realTime)
        : clock(realTime ? std::shared_ptr<TimeSource>(std::make_shared<SteadyTimeSource>())
                         : std::make_shared<ManualTimeSource>(ManualTimeSource::Mode::Manual))
        , output(std::make_unique<RefusingPortOutput>(
              output_kind::MidiPort, nullptr, nullptr, nullptr, nullptr, nullptr, clock, &playerLock))
    {
        output->SetOptions(QuietOptions());
    }

    // Declared before output, so the lock and the clock are built before the output that is given
    // them, and destroyed after it.
    std::recursive_mutex playerLock;
    StandardMidiClockImpl clock;
    std::unique_ptr<RefusingPortOutput> output;
};

std::thread::id SendingThreadOf(const MidiOutput& output)
{
    // Polls about every millisecond, up to 2000 times, until the output reports a sending thread;
    // returns a default id if none appears.
    for (int i = 0; i < 2000 && output.GetSendingThreadId() == std::thread::id(); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    return output.GetSendingThreadId();
}

// A sink's error met where the sink is driven (the sending thread on a real-time
// clock, the output thread on a stepped one) reaches the callback on another
// thread; on the sending thread it takes neither an allocation nor a lock.
class SinkErrorOnItsThread : public ::testing::TestWithParam<bool> { };

TEST_P(SinkErrorOnItsThread, ReachesTheOutputsErrorCallbackAndNotStandardError)
{
    const bool realTime = GetParam();
    mivo::test::RunWithWatchdog([&] {
        RefusingRig rig(realTime);
        ErrorLog log;
        rig.output->SetErrorCallback(log.Callback());
        rig.output->Initialize(output_kind::MidiPort);
        ASSERT_EQ(rig.output->GetOutputKind(), output_kind::MidiPort);
        ASSERT_EQ(rig.output->HasSendingThread(), realTime);
        const std::thread::id sender = realTime ? SendingThreadOf(*rig.output) : std::thread::id();
        // Allocations and locks are counted only on a real-time clock, and only where ThreadProbe
        // can follow a thread.
        const bool counted = realTime && ThreadProbe::Available();
        if (counted) {
            ASSERT_TRUE(ThreadProbe::Watch(sender)) << "the sending thread was not found";
        }

        testing::internal::CaptureStderr();
        rig.output->SetGlobalReverb(true);
        // Idle is not enough: the callback runs on another thread and may come later, hence the
        // wait on the log too.
        ASSERT_TRUE(rig.output->WaitUntilIdle());
        ASSERT_TRUE(log.WaitForOne());
        if (counted) {
            ThreadProbe::Unwatch();
            EXPECT_EQ(ThreadProbe::Allocations(), 0u);
            EXPECT_EQ(ThreadProbe::Locks(), 0u);
        }
        // The output goes before stderr is read, so anything said while it shuts down is captured
        // too.
        rig.output.reset();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const auto said = log.Said();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].first, "the port refused a message: reverb");
        // On a stepped clock there is no sending thread (sender is the default id), so the thread
        // is checked only on a real-time clock.
        if (realTime) {
            EXPECT_NE(said[0].second, sender) << "reported on the sending thread";
        }
    });
}

// Runs the test with false and true, named Stepped and RealTime.
INSTANTIATE_TEST_SUITE_P(Clocks, SinkErrorOnItsThread, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "RealTime" : "Stepped"); });

// Only checks that the text appears somewhere on standard error, whatever else is there.
TEST(SinkErrorWithoutCallback, GoesToStandardError)
{
    mivo::test::RunWithWatchdog([] {
        RefusingRig rig(true);
        rig.output->Initialize(output_kind::MidiPort);
        testing::internal::CaptureStderr();
        rig.output->SetGlobalReverb(true);
        ASSERT_TRUE(rig.output->WaitUntilIdle());
        rig.output.reset(); // the notifier says what it holds before it goes
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the port refused a message: reverb"), std::string::npos) << said;
    });
}

// A render without its SoundFont: it falls back to the recorder and says why.
// (No synthesizer is built, whose threads the race checker cannot follow.)
std::unique_ptr<MidiOutputWin32> UnwritableRender(
    StandardMidiClockImpl& clock, std::recursive_mutex& lock, const std::string& soundFont)
{
    // A WAV render whose SoundFont and output file both lie in a folder the test expects not to
    // exist.
    auto output = std::make_unique<MidiOutputWin32>(
        output_kind::WavRender, nullptr, nullptr, nullptr, nullptr, nullptr, clock, &lock);
    MidiOutputOptions options = QuietOptions();
    options.soundFont = soundFont;
    options.wavPath = "/nonexistent-folder-of-the-error-test/render.wav";
    output->SetOptions(options);
    return output;
}

TEST(SinkThatCannotOpen, SaysSoToTheErrorCallbackEveryTime)
{
    mivo::test::RunWithWatchdog([] {
        std::recursive_mutex lock;
        StandardMidiClockImpl clock(std::make_shared<ManualTimeSource>(ManualTimeSource::Mode::Manual));
        const std::string path = "/nonexistent-folder-of-the-error-test/callback.sf2";
        // Two attempts, each with a new output and log: every attempt must say it once to its
        // callback, not just the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto output = UnwritableRender(clock, lock, path);
            ErrorLog log;
            output->SetErrorCallback(log.Callback());
            testing::internal::CaptureStderr();
            output->Initialize(output_kind::WavRender);
            const std::string stderrText = testing::internal::GetCapturedStderr();
            EXPECT_EQ(output->GetOutputKind(), output_kind::Recorder);
            EXPECT_EQ(stderrText, "");
            const auto said = log.Said();
            ASSERT_EQ(said.size(), 1u) << "attempt " << attempt;
            EXPECT_NE(said[0].first.find("the WAV render is not available"), std::string::npos)
                << said[0].first;
            EXPECT_NE(said[0].first.find("callback.sf2"), std::string::npos) << "the reason is told";
            EXPECT_NE(said[0].first.find("in-memory recorder"), std::string::npos) << said[0].first;
        }
    });
}

TEST(SinkThatCannotOpen, WithoutCallbackGoesToStandardErrorOnce)
{
    mivo::test::RunWithWatchdog([] {
        std::recursive_mutex lock;
        StandardMidiClockImpl clock(std::make_shared<ManualTimeSource>(ManualTimeSource::Mode::Manual));
        const std::string path = "/nonexistent-folder-of-the-error-test/stderr.sf2";
        std::string said;
        // Standard error of both attempts is joined. The second search starts just past the first
        // match, so any later match means the text was said twice.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto output = UnwritableRender(clock, lock, path);
            testing::internal::CaptureStderr();
            output->Initialize(output_kind::WavRender);
            said += testing::internal::GetCapturedStderr();
        }
        const auto first = said.find("the WAV render is not available");
        ASSERT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find("the WAV render is not available", first + 1), std::string::npos)
            << "said once per process: " << said;
    });
}

TEST(MidiInputError, ReachesTheInputsErrorCallbackAndNotStandardError)
{
    MidiInput input;
    ErrorLog log;
    input.SetErrorCallback(log.Callback());
    testing::internal::CaptureStderr();
    // A default input; the index is far beyond any real source count, so the open fails whether or
    // not a MIDI system is present.
    EXPECT_FALSE(input.Open(100000)); // no machine has that many sources
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto said = log.Said();
    ASSERT_EQ(said.size(), 1u);
    // Without a MIDI system the system's absence is the error, else the index.
    const std::string& text = said[0].first;
    EXPECT_TRUE(text.find("MIDI input is not available") != std::string::npos
        || text.find("there is no MIDI source with index 100000") != std::string::npos)
        << text;
}

TEST(MidiInputError, WithoutCallbackGoesToStandardError)
{
    MidiInput input;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(input.Open(100000));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.find("MIDI input is not available") != std::string::npos
        || said.find("there is no MIDI source with index 100000") != std::string::npos)
        << said;
}

} // namespace
