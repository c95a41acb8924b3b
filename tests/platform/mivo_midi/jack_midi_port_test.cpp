// The JACK port's own paths on a fake server: a close that waits for its ring to
// reach the server, a cycle whose buffer is full, a full ring, a message too
// long for the ring, a server that goes away, and one that stops answering (as
// one stopped with SIGSTOP). Runs without a JACK server.

#include "FakeJack.h"
#include "JackMidiPort.h"
#include "PortSink.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;
using detail::JackMidiPort;
using detail::JackServer;
using Clock = std::chrono::steady_clock;

namespace {

// How long the tests' servers are waited for, and a bound well past it that a
// slow machine still keeps.
constexpr auto kAnswerBound = 300ms;
constexpr auto kWellPastTheBound = 10s;

void WaitUntil(const std::function<bool()>& done)
{
    while (!done()) {
        std::this_thread::sleep_for(1ms);
    }
}

JackMidiPort::Handle OpenOn(FakeJack& jack, int* serverGoneCalls = nullptr)
{
    std::string name;
    std::string whyNot;
    bool portMissing = false;
    auto port = JackMidiPort::Open(jack.Server(), "", name, portMissing, whyNot, [serverGoneCalls] {
        if (serverGoneCalls) {
            ++*serverGoneCalls;
        }
    });
    EXPECT_TRUE(port) << whyNot;
    return port;
}

std::vector<std::uint8_t> NoteOn(int i)
{
    return { 0x90, static_cast<std::uint8_t>(i % 128), static_cast<std::uint8_t>(1 + i / 128) };
}

void WriteNotes(JackMidiPort& port, int count)
{
    for (int i = 0; i < count; ++i) {
        const auto bytes = NoteOn(i);
        ASSERT_EQ(port.Write(bytes.data(), bytes.size()), JackMidiPort::WriteResult::Queued);
    }
}

void ExpectNotesInOrder(const std::vector<FakeJack::Delivery>& delivered, int count)
{
    ASSERT_EQ(delivered.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(delivered[i].bytes, NoteOn(i)) << "message " << i;
    }
}

TEST(JackMidiPortTest, CloseWaitsUntilTheRingReachedTheServerAndItsReadersRan)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        jack.room = 7; // more than one cycle's worth
        auto port = OpenOn(jack);
        ASSERT_TRUE(port);
        WriteNotes(*port, 100);
        jack.StartServer();
        const auto closing = port->Close();
        jack.StopServer();
        EXPECT_EQ(closing.unsent, 0u);
        EXPECT_FALSE(closing.serverGone);
        ExpectNotesInOrder(jack.delivered, 100);
        // The cycle that wrote the last message was over, and the next one had
        // begun, before the client stopped.
        ASSERT_FALSE(jack.delivered.empty());
        EXPECT_GE(jack.stoppedAtCycle, jack.delivered.back().cycle + 2);
        EXPECT_TRUE(jack.deactivated);
        EXPECT_TRUE(jack.closed);
        EXPECT_EQ(port->Written(), 100u);
    });
}

TEST(JackMidiPortTest, CloseOnAServerThatNoLongerCallsGivesUpSoonAndCountsWhatWasLeft)
{
    FakeJack jack;
    auto port = OpenOn(jack);
    ASSERT_TRUE(port);
    WriteNotes(*port, 20);
    const auto start = std::chrono::steady_clock::now();
    const auto closing = port->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(closing.unsent, 20u);
    EXPECT_TRUE(jack.closed);
    // Closing again finds what the first close found.
    EXPECT_EQ(port->Close().unsent, 20u);
}

TEST(JackMidiPortTest, WhatAFullCycleBufferCannotTakeGoesOutInTheNextCycleInOrder)
{
    FakeJack jack;
    jack.room = 2;
    auto port = OpenOn(jack);
    ASSERT_TRUE(port);
    WriteNotes(*port, 5);
    for (int cycle = 0; cycle < 4; ++cycle) {
        ASSERT_TRUE(jack.RunCycle());
    }
    ExpectNotesInOrder(jack.delivered, 5);
    const std::vector<std::uint64_t> cycles { 0, 0, 1, 1, 2 };
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        EXPECT_EQ(jack.delivered[i].cycle, cycles[i]) << "message " << i;
    }
    EXPECT_EQ(port->Written(), 5u);
    EXPECT_EQ(port->Close().unsent, 0u);
}

TEST(JackMidiPortTest, AFullRingRefusesTheMessageAndSaysSo)
{
    FakeJack jack;
    auto port = OpenOn(jack);
    ASSERT_TRUE(port);
    const std::uint8_t bytes[3] = { 0x90, 60, 100 };
    int queued = 0;
    while (port->Write(bytes, 3) == JackMidiPort::WriteResult::Queued) {
        ASSERT_LT(++queued, 100000);
    }
    EXPECT_EQ(queued, 8192);
    EXPECT_EQ(port->Write(bytes, 3), JackMidiPort::WriteResult::RingFull);
}

TEST(JackMidiPortTest, AMessageLongerThanThreeBytesOrEmptyIsRefusedWhole)
{
    FakeJack jack;
    auto port = OpenOn(jack);
    ASSERT_TRUE(port);
    const std::uint8_t sysEx[6] = { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 };
    EXPECT_EQ(port->Write(sysEx, sizeof sysEx), JackMidiPort::WriteResult::Refused);
    EXPECT_EQ(port->Write(sysEx, 0), JackMidiPort::WriteResult::Refused);
    EXPECT_EQ(port->Write(sysEx, 1), JackMidiPort::WriteResult::Queued);
    ASSERT_TRUE(jack.RunCycle());
    ASSERT_EQ(jack.delivered.size(), 1u);
    EXPECT_EQ(jack.delivered[0].bytes, std::vector<std::uint8_t> { 0xF0 });
}

TEST(JackMidiPortTest, AServerThatWentAwayStopsTheWritesAndTheCloseWaitsForNothing)
{
    FakeJack jack;
    int serverGoneCalls = 0;
    auto port = OpenOn(jack, &serverGoneCalls);
    ASSERT_TRUE(port);
    WriteNotes(*port, 3);
    jack.GoAway();
    EXPECT_EQ(serverGoneCalls, 1);
    EXPECT_TRUE(port->ServerGone());
    const std::uint8_t bytes[3] = { 0x80, 60, 0 };
    EXPECT_EQ(port->Write(bytes, 3), JackMidiPort::WriteResult::ServerGone);
    const auto start = std::chrono::steady_clock::now();
    const auto closing = port->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_TRUE(closing.serverGone);
    EXPECT_EQ(closing.unsent, 3u);
    // Let go, not closed: see the next case.
    EXPECT_FALSE(jack.closed);
    EXPECT_FALSE(jack.deactivated);
}

// JACK 2 frees the clients of a server that went away at the first open of any
// client after the loss: a port whose server went away is never handed to
// libjack again, whatever opens after, and one opened once the server is back
// plays and closes as any.
TEST(JackMidiPortTest, APortWhoseServerWentAwayIsNeverHandedToLibjackAgain)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        auto port = OpenOn(jack);
        ASSERT_TRUE(port);
        WriteNotes(*port, 3);
        jack.GoAway();
        std::string whyNot;
        EXPECT_FALSE(JackMidiPort::ListInputs(jack.Server(), whyNot));
        port.reset();
        EXPECT_EQ(jack.CallsOnFreedClients(), 0);

        jack.ComeBack();
        auto again = OpenOn(jack);
        ASSERT_TRUE(again);
        WriteNotes(*again, 2);
        ASSERT_TRUE(jack.RunCycle());
        ExpectNotesInOrder(jack.delivered, 2);
        EXPECT_EQ(again->Close().unsent, 0u);
        EXPECT_TRUE(jack.closed);
        EXPECT_EQ(jack.CallsOnFreedClients(), 0);
    });
}

// A machine with libjack and no server: the port is refused at once, as the
// server not running, whatever status the library gives; a listing the same.
TEST(JackMidiPortTest, WithoutAServerAPortIsRefusedAtItsFirstTry)
{
    for (const unsigned status : { FakeJack::kNoServerJack1, FakeJack::kNoServerJack2 }) {
        SCOPED_TRACE(status);
        FakeJack jack;
        jack.statusWithoutServer = status;
        jack.GoAway();
        std::string name;
        std::string whyNot;
        bool portMissing = false;
        EXPECT_FALSE(JackMidiPort::Open(jack.Server(), "", name, portMissing, whyNot));
        EXPECT_EQ(whyNot, "the JACK server is not running");
        EXPECT_FALSE(portMissing);
        EXPECT_EQ(jack.OpensTried(), 1);
        EXPECT_FALSE(JackMidiPort::ListInputs(jack.Server(), whyNot));
        EXPECT_EQ(whyNot, "the JACK server is not running");
        EXPECT_EQ(jack.OpensTried(), 2);
    }
}

// A busy server that turns a client away is tried again, for a port and for a
// listing.
TEST(JackMidiPortTest, AClientABusyServerTurnsAwayIsTriedAgain)
{
    FakeJack jack;
    jack.opensToRefuse = 2;
    auto port = OpenOn(jack);
    ASSERT_TRUE(port);
    EXPECT_EQ(jack.OpensTried(), 3);
    jack.opensToRefuse = 1;
    std::string whyNot;
    EXPECT_TRUE(JackMidiPort::ListInputs(jack.Server(), whyNot)) << whyNot;
    EXPECT_EQ(jack.OpensTried(), 5);
}

// A port opened while the server is stopped: the open gives up after the
// bound, what is asked meanwhile is refused at once, and the client the call
// left behind opens once the server answers again, and is closed.
TEST(JackMidiPortTest, AnOpenOnAServerThatDoesNotAnswerGivesUpAfterTheBoundAndLeavesNothingOpen)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack(kAnswerBound);
        jack.Freeze();
        std::string name;
        std::string whyNot;
        bool portMissing = false;
        const auto start = Clock::now();
        EXPECT_FALSE(JackMidiPort::Open(jack.Server(), "", name, portMissing, whyNot));
        const auto took = Clock::now() - start;
        EXPECT_TRUE(JackServer::IsNoAnswer(whyNot)) << whyNot;
        EXPECT_GE(took, kAnswerBound);
        EXPECT_LT(took, kWellPastTheBound);
        // No second wait, and no more threads waiting on it.
        const auto again = Clock::now();
        EXPECT_FALSE(JackMidiPort::Open(jack.Server(), "", name, portMissing, whyNot));
        EXPECT_LT(Clock::now() - again, kAnswerBound);
        EXPECT_TRUE(JackServer::IsNoAnswer(whyNot)) << whyNot;

        jack.Thaw();
        WaitUntil([&jack] { return jack.ClientClosed() && jack.OpenClients() == 0; });
        EXPECT_TRUE(jack.deactivated);
        EXPECT_FALSE(jack.RunCycle());
        // It answers again.
        EXPECT_TRUE(JackMidiPort::Open(jack.Server(), "", name, portMissing, whyNot)) << whyNot;
    });
}

// The server stops while the port is open: the close gives up after the bound
// and leaves the client to the server's thread, which stops and closes it once
// the server answers again; the port goes only then (its cycles may run until).
TEST(JackMidiPortTest, AClosedPortWhoseServerDoesNotAnswerIsClosedOnceItAnswers)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack(kAnswerBound);
        auto port = OpenOn(jack);
        ASSERT_TRUE(port);
        WriteNotes(*port, 3);
        ASSERT_TRUE(jack.RunCycle());
        WriteNotes(*port, 2);
        jack.Freeze();
        const auto start = Clock::now();
        const auto closing = port->Close();
        EXPECT_LT(Clock::now() - start, kWellPastTheBound);
        EXPECT_TRUE(closing.noAnswer);
        EXPECT_FALSE(jack.deactivated);
        port.reset();

        jack.Thaw();
        WaitUntil([&jack] { return jack.ClientClosed(); });
        EXPECT_TRUE(jack.deactivated);
        EXPECT_TRUE(jack.xrunReportsStopped);
        EXPECT_FALSE(jack.RunCycle());
        ExpectNotesInOrder(jack.delivered, 3);
    });
}

// The sink on the port: what it says, and that a close sends everything.
class Reports {
public:
    MidiSink::ErrorReport Report()
    {
        return [this](const char* what, const char* detail) {
            std::lock_guard lock(mutex_);
            texts_.push_back(std::string(what) + (detail ? std::string(": ") + detail : ""));
        };
    }
    std::string All()
    {
        std::lock_guard lock(mutex_);
        std::string all;
        for (const auto& text : texts_) {
            all += text + "\n";
        }
        return all;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        texts_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

std::unique_ptr<detail::PortSink> SinkOn(FakeJack& jack, Reports& reports)
{
    MidiOutputOptions options = MidiOutputOptions::GetDefaults();
    options.midiPort.clear();
    options.realTimePriority = false;
    std::string whyNot;
    auto sink = detail::PortSink::CreateOnJack(jack.Server(), options, whyNot, reports.Report());
    EXPECT_TRUE(sink) << whyNot;
    return sink;
}

SinkMessage Sink(const std::vector<std::uint8_t>& bytes)
{
    SinkMessage message;
    for (std::size_t i = 0; i < bytes.size() && i < 3; ++i) {
        message.bytes[i] = bytes[i];
    }
    message.size = static_cast<std::uint8_t>(bytes.size());
    return message;
}

TEST(JackPortSinkTest, ASinkClosedRightAfterItsLastMessagesSendsThemAll)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        jack.room = 16;
        Reports reports;
        jack.StartServer();
        auto sink = SinkOn(jack, reports);
        ASSERT_TRUE(sink);
        for (int i = 0; i < 500; ++i) {
            sink->Send(Sink(NoteOn(i)));
        }
        sink.reset();
        jack.StopServer();
        ExpectNotesInOrder(jack.delivered, 500);
        EXPECT_EQ(reports.All(), "");
    });
}

TEST(JackPortSinkTest, WhatAStalledServerNeverTookIsSaidAtClose)
{
    FakeJack jack;
    Reports reports;
    auto sink = SinkOn(jack, reports);
    ASSERT_TRUE(sink);
    for (int i = 0; i < 10; ++i) {
        sink->Send(Sink(NoteOn(i)));
    }
    sink.reset();
    EXPECT_NE(reports.All().find("the JACK server did not take the last 10 MIDI messages"), std::string::npos)
        << reports.All();
}

TEST(JackPortSinkTest, AServerThatWentAwayIsSaidOnceAndNotAsThePortFallingBehind)
{
    FakeJack jack;
    Reports reports;
    auto sink = SinkOn(jack, reports);
    ASSERT_TRUE(sink);
    jack.GoAway();
    for (int i = 0; i < 20; ++i) {
        sink->Send(Sink(NoteOn(i)));
    }
    sink.reset();
    const std::string all = reports.All();
    EXPECT_NE(all.find("the JACK server went away"), std::string::npos) << all;
    EXPECT_EQ(all.find("went away"), all.rfind("went away")) << all;
    EXPECT_EQ(all.find("fell behind"), std::string::npos) << all;
    EXPECT_EQ(all.find("did not take"), std::string::npos) << all;
}

TEST(JackPortSinkTest, AMessageLongerThanThreeBytesIsRefusedAndSaid)
{
    FakeJack jack;
    Reports reports;
    jack.StartServer();
    auto sink = SinkOn(jack, reports);
    ASSERT_TRUE(sink);
    SinkMessage tooLong = Sink({ 0x90, 60, 100 });
    tooLong.size = 7;
    sink->Send(tooLong);
    sink->Send(Sink({ 0x80, 60, 0 }));
    sink.reset();
    jack.StopServer();
    ASSERT_EQ(jack.delivered.size(), 1u);
    EXPECT_EQ(jack.delivered[0].bytes, (std::vector<std::uint8_t> { 0x80, 60, 0 }));
    EXPECT_NE(reports.All().find("1 MIDI messages were not sent: empty or longer than three bytes"),
        std::string::npos)
        << reports.All();
}

// The server is stopped while the sink plays: once its cycles have stopped for
// the bound while messages wait, it is said, once however long it stays so
// and whatever more is sent meanwhile; stopped again after it answered, it
// is said again.
TEST(JackPortSinkTest, AServerStoppedWhileItPlaysIsSaidOnceAfterTheBound)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack(kAnswerBound);
        Reports reports;
        jack.StartServer();
        auto sink = SinkOn(jack, reports);
        ASSERT_TRUE(sink);
        int sent = 0;
        const auto playFor = [&](std::chrono::milliseconds length) {
            for (const auto until = Clock::now() + length; Clock::now() < until;) {
                sink->Send(Sink(NoteOn(sent++)));
                std::this_thread::sleep_for(10ms);
            }
        };
        for (int stop = 1; stop <= 2; ++stop) {
            SCOPED_TRACE(stop);
            playFor(100ms);
            jack.Freeze();
            const auto frozen = Clock::now();
            sink->Send(Sink(NoteOn(sent++)));
            while (reports.All().empty()) {
                ASSERT_LT(Clock::now() - frozen, kWellPastTheBound) << "never said";
                std::this_thread::sleep_for(1ms);
            }
            // Counted from the last cycle the sink saw, a moment before the stop.
            EXPECT_GE(Clock::now() - frozen, kAnswerBound / 2);
            playFor(kAnswerBound * 2);
            jack.Thaw();
            playFor(100ms);
            EXPECT_EQ(reports.All(), "The JACK server does not answer.\n");
            reports.Clear();
        }
        sink.reset();
        jack.StopServer();
        EXPECT_EQ(reports.All(), "");
        ExpectNotesInOrder(jack.delivered, sent);
    });
}

// The sink is closed (the player shuts down) while the server is stopped, and
// another is asked for meanwhile: said once, and neither waits more than the bound.
TEST(JackPortSinkTest, AServerThatDoesNotAnswerIsSaidOnceWhileItStaysSilent)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack(kAnswerBound);
        Reports reports;
        auto sink = SinkOn(jack, reports);
        ASSERT_TRUE(sink);
        sink->Send(Sink(NoteOn(1)));
        jack.Freeze();
        const auto start = Clock::now();
        sink.reset();
        MidiOutputOptions options = MidiOutputOptions::GetDefaults();
        options.realTimePriority = false;
        std::string whyNot;
        EXPECT_FALSE(detail::PortSink::CreateOnJack(jack.Server(), options, whyNot, reports.Report()));
        EXPECT_LT(Clock::now() - start, kWellPastTheBound);
        EXPECT_EQ(reports.All(), "The JACK server does not answer.\n");
        jack.Thaw();
    });
}

} // namespace
