// The MIDI input on a JACK server, as the MIDI Manager lists and opens its
// sources: what a source sends is handed on, a server that goes away is said
// once and the source counts as closed, and one that stops answering (as one
// stopped with SIGSTOP) is waited for no longer than the bound and said once.
// Runs on a fake server.

#include "FakeJack.h"
#include "JackServer.h"

#include <Watchdog.h>

#include <mivo_midi/MidiInput.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kAnswerBound = 300ms;
constexpr auto kWellPastTheBound = 10s;

// What the input hands on and says, as its owner hears it.
class Heard {
public:
    explicit Heard(MidiInput& input)
    {
        input.SetMessageCallback([this](const std::vector<unsigned char>& message) {
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
            changed_.notify_all();
        });
        input.SetErrorCallback([this](const std::string& text) {
            std::lock_guard lock(mutex_);
            said_.push_back(text);
            changed_.notify_all();
        });
        input.SetClosedCallback([this] {
            std::lock_guard lock(mutex_);
            ++closed_;
            changed_.notify_all();
        });
    }
    MidiInput::ErrorCallback Errors()
    {
        return [this](const std::string& text) {
            std::lock_guard lock(mutex_);
            said_.push_back(text);
        };
    }
    std::vector<std::vector<unsigned char>> WaitForMessages(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return messages_.size() >= count; });
        return messages_;
    }
    void WaitUntilClosed()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ > 0; });
    }
    std::vector<std::string> Said()
    {
        std::lock_guard lock(mutex_);
        return said_;
    }
    int Closed()
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<unsigned char>> messages_;
    std::vector<std::string> said_;
    int closed_ = 0;
};

TEST(MidiInputOnJackTest, ListsTheSourcesOpensOneAndHandsOnWhatItSends)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        jack.sources = { "Seq:out", "Keys:midi_out" };
        MidiInput input(jack.Server());
        Heard heard(input);
        EXPECT_EQ(input.Sources(heard.Errors()),
            (std::vector<MidiEndPoint> { MidiEndPoint(0, "Seq:out"), MidiEndPoint(1, "Keys:midi_out") }));
        ASSERT_TRUE(input.Open(1));
        EXPECT_TRUE(input.IsOpen());
        EXPECT_EQ(input.GetOpenIndex(), 1);
        EXPECT_EQ(jack.connectedFrom, "Keys:midi_out");
        EXPECT_EQ(jack.connectedTo, "Bellwyn2:Bellwyn2 Input");
        // Timing clock, active sensing and system exclusive are not handed on.
        jack.SendFromSource({ 0xF8 });
        jack.SendFromSource({ 0x90, 60, 100 });
        jack.SendFromSource({ 0xFE });
        jack.SendFromSource({ 0xF0, 0x7E, 0x7F, 0xF7 });
        jack.SendFromSource({ 0xB0, 20, 127 });
        ASSERT_TRUE(jack.RunCycle());
        EXPECT_EQ(heard.WaitForMessages(2),
            (std::vector<std::vector<unsigned char>> { { 0x90, 60, 100 }, { 0xB0, 20, 127 } }));
        input.Close();
        EXPECT_FALSE(input.IsOpen());
        EXPECT_TRUE(jack.closed);
        EXPECT_EQ(jack.OpenClients(), 0);
        EXPECT_TRUE(heard.Said().empty());
    });
}

TEST(MidiInputOnJackTest, ASourceWhoseServerGoesAwayIsSaidOnceAndCountsAsClosed)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack;
        MidiInput input(jack.Server());
        Heard heard(input);
        ASSERT_TRUE(input.Open(0));
        jack.GoAway();
        heard.WaitUntilClosed();
        EXPECT_FALSE(input.IsOpen());
        EXPECT_EQ(input.GetOpenIndex(), -1);
        input.Close();
        EXPECT_EQ(heard.Closed(), 1);
        EXPECT_EQ(heard.Said(),
            std::vector<std::string> { "The JACK server went away; the MIDI source \"Seq:out\" is closed." });
    });
}

// A machine with libjack and no server (a fresh Debian machine has JACK 1's
// library, whose jackd is not even installed): the sources are none, and the
// open is refused as the input not being there, each at its first try.
TEST(MidiInputOnJackTest, WithoutAServerNothingIsListedOrOpenedAndNothingIsTriedTwice)
{
    for (const unsigned status : { FakeJack::kNoServerJack1, FakeJack::kNoServerJack2 }) {
        SCOPED_TRACE(status);
        mivo::test::RunWithWatchdog([status] {
            FakeJack jack;
            jack.statusWithoutServer = status;
            jack.GoAway();
            MidiInput input(jack.Server());
            Heard heard(input);
            EXPECT_TRUE(input.Sources(heard.Errors()).empty());
            EXPECT_EQ(jack.OpensTried(), 1);
            EXPECT_FALSE(input.Open(0));
            EXPECT_EQ(jack.OpensTried(), 2);
            const auto said = heard.Said();
            ASSERT_FALSE(said.empty());
            EXPECT_EQ(said.back(), "MIDI input is not available (JACK: the JACK server is not running)");
        });
    }
}

// A source whose server went away is let go, never closed: JACK 2 frees its
// client at the first open after the loss (here the Manager's listing, or the
// source picked again), whichever comes first. Once the server is back, the
// source picked again opens and hands on what it sends.
TEST(MidiInputOnJackTest, ASourceWhoseServerWentAwayIsNeverHandedToLibjackAgain)
{
    struct Case {
        const char* what;
        bool listed; // the Manager lists the sources after the loss
        bool back; // the server is back, and the source picked again
    };
    for (const Case& c :
        { Case { "closed", false, false }, Case { "listed, then closed", true, false },
            Case { "back, picked again", false, true }, Case { "back, listed, picked again", true, true } }) {
        SCOPED_TRACE(c.what);
        mivo::test::RunWithWatchdog([&c] {
            FakeJack jack;
            {
                MidiInput input(jack.Server());
                Heard heard(input);
                ASSERT_TRUE(input.Open(0));
                jack.GoAway();
                heard.WaitUntilClosed();
                if (c.back) {
                    jack.ComeBack();
                }
                if (c.listed) {
                    EXPECT_EQ(input.Sources(heard.Errors()).size(), c.back ? 1u : 0u);
                }
                if (c.back) {
                    ASSERT_TRUE(input.Open(0));
                    jack.SendFromSource({ 0x90, 60, 100 });
                    ASSERT_TRUE(jack.RunCycle());
                    EXPECT_EQ(heard.WaitForMessages(1),
                        (std::vector<std::vector<unsigned char>> { { 0x90, 60, 100 } }));
                }
                input.Close();
                EXPECT_FALSE(input.IsOpen());
                EXPECT_EQ(heard.Said().front(),
                    "The JACK server went away; the MIDI source \"Seq:out\" is closed.");
            }
            EXPECT_EQ(jack.CallsOnFreedClients(), 0);
            EXPECT_EQ(jack.ClientClosed(), c.back);
        });
    }
}

// The MIDI Manager opened while the server is stopped: listing waits for the
// bound, and says so; opening then is refused at once, without a word more.
TEST(MidiInputOnJackTest, SourcesOfAServerThatDoesNotAnswerAreWaitedForOnlyUntilTheBound)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack(kAnswerBound);
        MidiInput input(jack.Server());
        Heard heard(input);
        jack.Freeze();
        const auto start = Clock::now();
        EXPECT_TRUE(input.Sources(heard.Errors()).empty());
        EXPECT_GE(Clock::now() - start, kAnswerBound);
        const auto again = Clock::now();
        EXPECT_FALSE(input.Open(0));
        EXPECT_LT(Clock::now() - again, kAnswerBound);
        EXPECT_LT(Clock::now() - start, kWellPastTheBound);
        EXPECT_EQ(heard.Said(), std::vector<std::string> { "The JACK server does not answer." });

        // It answers again: the client the listing left behind is closed, and
        // the sources are there.
        jack.Thaw();
        while (!jack.Server().Answering()) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(input.Sources(heard.Errors()).size(), 1u);
    });
}

// The server stops while its source is open; the program closes the source
// (it quits, or another source is picked): the close waits no longer than the
// bound and says so once; the client closes once the server answers again.
TEST(MidiInputOnJackTest, ASourceClosedWhileItsServerDoesNotAnswerIsClosedOnceItAnswers)
{
    mivo::test::RunWithWatchdog([] {
        FakeJack jack(kAnswerBound);
        MidiInput input(jack.Server());
        Heard heard(input);
        ASSERT_TRUE(input.Open(0));
        jack.Freeze();
        const auto start = Clock::now();
        input.Close();
        EXPECT_LT(Clock::now() - start, kWellPastTheBound);
        EXPECT_FALSE(input.IsOpen());
        EXPECT_FALSE(input.Open(0));
        EXPECT_EQ(heard.Said(), std::vector<std::string> { "The JACK server does not answer." });
        EXPECT_FALSE(jack.ClientClosed());
        jack.Thaw();
        while (!jack.ClientClosed()) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(jack.deactivated);
    });
}

} // namespace
