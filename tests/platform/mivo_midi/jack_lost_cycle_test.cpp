// A stop whose messages fall into a cycle the JACK server loses (an xrun: a
// client, ours or the reader, late in it), as a loaded server at small periods
// does: the port writes the stop's silence again, while it stays open and before
// it closes, so that the reader is left with nothing sounding. Checked the way
// scripts/jack-exit-loop's observer checks a real server's reader. Runs without
// a JACK server.

#include "FakeJack.h"
#include "FinalMessages.h"
#include "JackMidiPort.h"
#include "PortSink.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;
using detail::FinalMessages;
using detail::JackMidiPort;
using detail::ShortMessage;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes On(int channel, int note)
{
    return { static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(note), 100 };
}

Bytes Off(int channel, int note)
{
    return { static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note), 0 };
}

Bytes Control(int channel, int controller, int value)
{
    return { static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(controller),
        static_cast<std::uint8_t>(value) };
}

// A song's notes on two channels, held with the pedal, and the stop the output
// sends after them: a note-off for each note sounding, then per channel that
// played its sustain-off and all-notes-off.
const std::vector<Bytes> kPlaying { Control(0, 64, 127), On(0, 60), On(0, 64), On(9, 36), On(0, 67) };
const std::vector<Bytes> kStop { Off(0, 60), Off(0, 64), Off(0, 67), Off(9, 36), Control(0, 64, 0),
    Control(0, 123, 0), Control(9, 64, 0), Control(9, 123, 0) };

// What the observer of scripts/jack-exit-loop misses in what a reader received:
// per channel that played, the sustain-off and the all-notes-off after its last
// note-on; and a note-off for every note-on.
struct Missed {
    int finalControllers = 0;
    int noteOffs = 0;
};

Missed WhatTheObserverMissed(const std::vector<FakeJack::Delivery>& delivered)
{
    std::map<int, bool> sustainOff;
    std::map<int, bool> allOff;
    std::map<int, int> pending;
    for (const auto& delivery : delivered) {
        const Bytes& m = delivery.bytes;
        if (m.size() != 3) {
            continue;
        }
        const int channel = m[0] & 0x0F;
        const int kind = m[0] & 0xF0;
        const int key = channel * 128 + m[1];
        if (kind == 0x90 && m[2] > 0) {
            ++pending[key];
            sustainOff[channel] = false;
            allOff[channel] = false;
        } else if ((kind == 0x80 || kind == 0x90) && pending[key] > 0) {
            --pending[key];
        } else if (kind == 0xB0 && m[1] == 64) {
            sustainOff[channel] = m[2] == 0;
        } else if (kind == 0xB0 && m[1] == 123) {
            allOff[channel] = true;
        }
    }
    Missed missed;
    for (const auto& [channel, off] : sustainOff) {
        missed.finalControllers += (off ? 0 : 1) + (allOff[channel] ? 0 : 1);
    }
    for (const auto& [key, count] : pending) {
        missed.noteOffs += count;
    }
    return missed;
}

int Count(const std::vector<FakeJack::Delivery>& delivered, const Bytes& bytes)
{
    int count = 0;
    for (const auto& delivery : delivered) {
        count += delivery.bytes == bytes ? 1 : 0;
    }
    return count;
}

bool Holds(const std::vector<Bytes>& messages, int kind, int data1 = -1)
{
    for (const Bytes& m : messages) {
        if ((m[0] & 0xF0) == kind && (data1 < 0 || m[1] == data1)) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<detail::PortSink> SinkOn(FakeJack& jack, std::string& reported)
{
    MidiOutputOptions options = MidiOutputOptions::GetDefaults();
    options.midiPort.clear();
    options.realTimePriority = false;
    std::string whyNot;
    // The sink's own thread reports; read once the sink is gone.
    auto sink = detail::PortSink::CreateOnJack(
        jack.Server(), options, whyNot, [&reported](const char* what, const char* detail) {
            reported += std::string(what) + (detail ? std::string(": ") + detail : "") + "\n";
        });
    EXPECT_TRUE(sink) << whyNot;
    return sink;
}

void Send(detail::PortSink& sink, const std::vector<Bytes>& messages)
{
    for (const Bytes& bytes : messages) {
        SinkMessage message;
        std::copy(bytes.begin(), bytes.end(), message.bytes);
        message.size = static_cast<std::uint8_t>(bytes.size());
        sink.Send(message);
    }
}

JackMidiPort::Handle OpenOn(FakeJack& jack)
{
    std::string name;
    std::string whyNot;
    bool portMissing = false;
    auto port = JackMidiPort::Open(jack.Server(), "", name, portMissing, whyNot);
    EXPECT_TRUE(port) << whyNot;
    return port;
}

void Write(JackMidiPort& port, const std::vector<Bytes>& messages)
{
    for (const Bytes& bytes : messages) {
        ASSERT_EQ(port.Write(bytes.data(), bytes.size()), JackMidiPort::WriteResult::Queued);
    }
}

// A port open on `jack` whose song has played its notes; none where it did not open.
JackMidiPort::Handle PlayingOn(FakeJack& jack)
{
    auto port = OpenOn(jack);
    if (port) {
        Write(*port, kPlaying);
    }
    return port;
}

// The user stops; the port then closes while the server runs its cycles.
JackMidiPort::Closing StopAndClose(FakeJack& jack, JackMidiPort& port)
{
    Write(port, kStop);
    jack.StartServer();
    const auto closing = port.Close();
    jack.StopServer();
    return closing;
}

struct LostStop {
    const char* name;
    // Picks the cycle the server loses, by what it holds.
    int kind;
    int data1;
    std::uint64_t reportedAfterCycles;
};

void PrintTo(const LostStop& lost, std::ostream* out)
{
    *out << lost.name;
}

class JackLostCycleTest : public testing::TestWithParam<LostStop> { };

// The server loses the first cycle that holds what `lost` picks, and reports it.
void LoseTheCycleOf(FakeJack& jack, const LostStop& lost)
{
    jack.xrunReportAfter = lost.reportedAfterCycles;
    jack.loses = [lostOne = false, lost](const std::vector<Bytes>& messages) mutable {
        if (lostOne || !Holds(messages, lost.kind, lost.data1)) {
            return false;
        }
        lostOne = true;
        return true;
    };
}

// The user stops playback; the cycle that carried part of the stop is lost and
// reported a little later, while the port closes.
TEST_P(JackLostCycleTest, AStopInALostCycleIsWrittenAgainAndNothingIsLeftSounding)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        LoseTheCycleOf(jack, GetParam());
        jack.StartServer();
        std::string reported;
        auto sink = SinkOn(jack, reported);
        ASSERT_TRUE(sink);
        Send(*sink, kPlaying);
        // The notes are heard before the stop.
        while (jack.DeliveredSoFar() < kPlaying.size()) {
            std::this_thread::sleep_for(100us);
        }
        Send(*sink, kStop);
        sink.reset();
        jack.StopServer();
        EXPECT_EQ(jack.lostCycles, 1u);
        const Missed missed = WhatTheObserverMissed(jack.delivered);
        EXPECT_EQ(missed.finalControllers, 0);
        EXPECT_EQ(missed.noteOffs, 0);
        EXPECT_EQ(reported, "");
    });
}

// The same with the port left open after the stop, as a user's stop or pause
// leaves it: the cycles write the silence again themselves.
TEST_P(JackLostCycleTest, AStopInALostCycleIsWrittenAgainWhileThePortStaysOpen)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        LoseTheCycleOf(jack, GetParam());
        auto port = PlayingOn(jack);
        ASSERT_TRUE(port);
        ASSERT_TRUE(jack.RunCycle()); // the notes are heard before the stop
        Write(*port, kStop);
        jack.StartServer();
        std::this_thread::sleep_for(100ms);
        jack.StopServer();
        EXPECT_EQ(jack.lostCycles, 1u);
        const Missed missed = WhatTheObserverMissed(jack.delivered);
        EXPECT_EQ(missed.finalControllers, 0);
        EXPECT_EQ(missed.noteOffs, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Cycles, JackLostCycleTest,
    testing::Values(LostStop { "AllNotesOffReportedAtOnce", 0xB0, 123, 0 },
        LostStop { "AllNotesOffReportedFiveCyclesLater", 0xB0, 123, 5 },
        LostStop { "FirstNoteOffReportedAtOnce", 0x80, -1, 0 },
        LostStop { "FirstNoteOffReportedFiveCyclesLater", 0x80, -1, 5 }),
    [](const testing::TestParamInfo<LostStop>& info) { return std::string(info.param.name); });

TEST(JackLostCycleTest, WithoutAnXrunTheStopGoesOutOnce)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        auto port = PlayingOn(jack);
        ASSERT_TRUE(port);
        const auto closing = StopAndClose(jack, *port);
        EXPECT_EQ(closing.silencedAgain, 0u);
        ASSERT_EQ(jack.delivered.size(), kPlaying.size() + kStop.size());
        for (std::size_t i = 0; i < kStop.size(); ++i) {
            EXPECT_EQ(jack.delivered[kPlaying.size() + i].bytes, kStop[i]) << "message " << i;
        }
    });
}

TEST(JackLostCycleTest, AnXrunWhilePlayingWritesNothingAgain)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        auto port = PlayingOn(jack);
        ASSERT_TRUE(port);
        ASSERT_TRUE(jack.RunCycle());
        jack.ReportXrun();
        // Cycles go by before the stop: the xrun was long before it.
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(jack.RunCycle());
        }
        const auto closing = StopAndClose(jack, *port);
        EXPECT_EQ(closing.silencedAgain, 0u);
        EXPECT_EQ(Count(jack.delivered, Control(0, 123, 0)), 1);
        EXPECT_EQ(Count(jack.delivered, Off(9, 36)), 1);
    });
}

// Every try at the first stop lost; played again (the cycle ending on a
// controller, not a note), the next stop still gets its own tries.
TEST(JackLostCycleTest, EachStopWhileThePortStaysOpenGetsItsOwnTries)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        std::atomic<int> toLose { 1000 };
        jack.loses = [&toLose](const std::vector<Bytes>& messages) {
            return Holds(messages, 0xB0, 123) && toLose.fetch_sub(1) > 0;
        };
        auto port = PlayingOn(jack);
        ASSERT_TRUE(port);
        ASSERT_TRUE(jack.RunCycle());
        Write(*port, kStop);
        jack.StartServer();
        while (jack.LostSoFar() < JackMidiPort::kRewrites + 1) {
            std::this_thread::sleep_for(1ms);
        }
        // No try beyond them.
        std::this_thread::sleep_for(100ms);
        jack.StopServer();
        ASSERT_EQ(jack.lostCycles, JackMidiPort::kRewrites + 1);
        toLose = 1;
        Write(*port, kPlaying);
        Write(*port, { Control(0, 7, 100) });
        ASSERT_TRUE(jack.RunCycle());
        Write(*port, kStop);
        jack.StartServer();
        std::this_thread::sleep_for(100ms);
        jack.StopServer();
        EXPECT_EQ(jack.lostCycles, JackMidiPort::kRewrites + 2);
        const Missed missed = WhatTheObserverMissed(jack.delivered);
        EXPECT_EQ(missed.finalControllers, 0);
        EXPECT_EQ(missed.noteOffs, 0);
    });
}

TEST(JackLostCycleTest, AServerThatLosesEverySilenceStillLetsThePortClose)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        jack.loses = [](const std::vector<Bytes>& messages) { return Holds(messages, 0xB0, 123); };
        auto port = PlayingOn(jack);
        ASSERT_TRUE(port);
        const auto closing = StopAndClose(jack, *port);
        // As often as the close's half second lets it, and no more than its bound.
        EXPECT_GE(closing.silencedAgain, 2u);
        EXPECT_LE(closing.silencedAgain, JackMidiPort::kRewrites);
        EXPECT_EQ(jack.lostCycles, closing.silencedAgain + 1);
        EXPECT_EQ(closing.unsent, 0u);
        EXPECT_TRUE(jack.deactivated);
        // No report is on its way while the client closes.
        EXPECT_TRUE(jack.xrunReportsStopped);
    });
}

// The silence written again fills a cycle, the rest waiting for the next one;
// the user plays again meanwhile, the same note the silence was about to end:
// nothing of the old silence follows the new note on its channel.
TEST(JackLostCycleTest, ASilenceWrittenAgainNeverCutsANotePlayedAgainWhileItWaited)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        jack.room = 4;
        auto port = PlayingOn(jack);
        ASSERT_TRUE(port);
        Write(*port, kStop);
        while (jack.RunCycle() && jack.DeliveredSoFar() < kPlaying.size() + kStop.size()) { }
        jack.ReportXrun();
        // Its four controllers fill the cycle; the note-offs wait.
        ASSERT_TRUE(jack.RunCycle());
        ASSERT_EQ(jack.delivered.size(), kPlaying.size() + kStop.size() + 4);
        Write(*port, { On(0, 60) });
        ASSERT_TRUE(jack.RunCycle());
        ASSERT_TRUE(jack.RunCycle());
        const std::uint64_t replayed = jack.delivered[kPlaying.size() + kStop.size() + 4].cycle;
        ASSERT_EQ(jack.delivered[kPlaying.size() + kStop.size() + 4].bytes, On(0, 60));
        bool after = false;
        for (const auto& delivery : jack.delivered) {
            if (delivery.cycle != replayed) {
                continue;
            }
            if (after) {
                EXPECT_NE(delivery.bytes[0] & 0x0F, 0) << "the new note's channel was silenced after it";
            }
            after = after || delivery.bytes == On(0, 60);
        }
        // The other channel's silence is still written whole.
        EXPECT_EQ(Count(jack.delivered, Off(9, 36)), 2);
    });
}

// What a stop's silence is, written again, after what the cycles wrote: the
// controllers first, then the note-offs; and whether every channel that played
// is silenced (what the cycles write again of their own accord).
struct Written {
    const char* name;
    std::vector<Bytes> wrote;
    std::vector<Bytes> writtenAgain;
    bool allSilenced;
};

void PrintTo(const Written& written, std::ostream* out)
{
    *out << written.name;
}

class FinalMessagesTest : public testing::TestWithParam<Written> { };

TEST_P(FinalMessagesTest, WritesAgainWhatSilencedEachChannelAfterItsLastNote)
{
    const Written& c = GetParam();
    FinalMessages finals;
    for (const Bytes& bytes : c.wrote) {
        ShortMessage message;
        ASSERT_TRUE(ShortMessage::From(bytes.data(), bytes.size(), message));
        finals.Wrote(message, 0);
    }
    EXPECT_EQ(finals.Any(), !c.writtenAgain.empty());
    EXPECT_EQ(finals.AllSilenced(), c.allSilenced);
    // Twice over: writing it again leaves what is kept as it was.
    for (int round = 0; round < 2; ++round) {
        std::vector<Bytes> again;
        finals.Rewind();
        ShortMessage message;
        while (finals.Peek(message)) {
            again.emplace_back(message.bytes, message.bytes + message.size);
            finals.Advance();
        }
        EXPECT_EQ(again, c.writtenAgain) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, FinalMessagesTest,
    testing::Values(Written { "AStop",
                        [] {
                            auto all = kPlaying;
                            all.insert(all.end(), kStop.begin(), kStop.end());
                            return all;
                        }(),
                        { Control(0, 64, 0), Control(0, 123, 0), Control(9, 64, 0), Control(9, 123, 0),
                            Off(0, 60), Off(0, 64), Off(0, 67), Off(9, 36) },
                        true },
        Written { "NothingPlayed", {}, {}, false },
        Written { "StillPlaying", { On(0, 60), Off(0, 60), On(0, 62) }, {}, false },
        // Notes struck and released before an earlier all-notes-off are over.
        Written { "SilencedThenPlayedAgain",
            { On(3, 50), Control(3, 123, 0), On(3, 52), On(3, 127), Off(3, 52), Off(3, 127),
                Control(3, 123, 0) },
            { Control(3, 123, 0), Off(3, 52), Off(3, 127) }, true },
        // A note-on of velocity 0 is a note-off; a sustain pressed again after
        // its release is not a release.
        Written { "VelocityZeroAndSustainPressedAgain",
            { On(1, 0), { 0x91, 0, 0 }, Control(1, 64, 0), Control(1, 64, 100), Control(1, 123, 0) },
            { Control(1, 123, 0), Off(1, 0) }, true },
        // One channel silenced, another still playing: only the silenced one.
        Written { "OneChannelSilencedOneStillPlaying",
            { On(0, 60), On(1, 61), Off(0, 60), Control(0, 123, 0) }, { Control(0, 123, 0), Off(0, 60) },
            false }),
    [](const testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

} // namespace
