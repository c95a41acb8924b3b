// The sender of the changelog's OSC cues, to a receiver on the loopback
// interface.

#include "OscTestDatagram.h"
#include "OscTestShow.h"

#include <MivoPlayerOscCallback.h>

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_player_core/Interface.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using mivo::MivoPlayerOscCallback;

namespace {

// Datagrams arriving on a loopback port, read on this thread.
class Receiver {
public:
    Receiver() { socket.bind(QHostAddress::LocalHost, 0); }
    int Port() const { return socket.localPort(); }

    // Waits up to `limitMs` for `count` datagrams in all.
    std::vector<QByteArray> Take(std::size_t count, int limitMs = 20000)
    {
        const QDeadlineTimer limit(limitMs);
        while (received.size() < count && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            socket.waitForReadyRead(20);
            while (socket.hasPendingDatagrams()) {
                received.push_back(socket.receiveDatagram().data());
            }
        }
        return received;
    }

private:
    QUdpSocket socket;
    std::vector<QByteArray> received;
};

// The datagram of an address without arguments: the address padded with zeros
// to a multiple of four, and the empty type-tag string.
QByteArray Datagram(const std::string& address)
{
    QByteArray bytes(address.c_str());
    do {
        bytes.append('\0');
    } while (bytes.size() % 4 != 0);
    bytes.append(",\0\0\0", 4);
    return bytes;
}

CL::Osc Cue(const std::string& message, const std::string& networkId = "NETWORK0")
{
    return CL::Osc(0, "S1", CL::OscProperties(message, networkId));
}

class CueSender : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = osc_test::WriteShow(temp, "Cue Show", { "1", "2" });
        player = osc_test::MakeStillPlayer(folder);
        player->GetChangeLogEditor()->UpdateNetworks(
            { CL::NetworkPath("Lights", "NETWORK0", "127.0.0.1", receiver.Port(), false) });
        sender = std::make_shared<MivoPlayerOscCallback>(receiver.Port() == 1 ? 2 : 1);
        QObject::connect(sender.get(), &MivoPlayerOscCallback::OutgoingNotification, &context,
            [this] { ++notifications; });
        sender->SetInterface(player);
    }

    void TearDown() override
    {
        sender.reset();
        player.reset();
    }

    // The lamp's signals that came within 20 s, waiting no longer once `count`
    // did; one more pass of the event loop lets a surplus show.
    int NotificationsAfterWaitingFor(int count)
    {
        const QDeadlineTimer limit(20000);
        while (notifications < count && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QCoreApplication::processEvents();
        return notifications;
    }

    interface_test::TempFolder temp;
    std::string folder;
    Receiver receiver;
    std::shared_ptr<Interface> player;
    std::shared_ptr<MivoPlayerOscCallback> sender;
    QObject context;
    int notifications = 0;
};

TEST_F(CueSender, SendsTheCueToItsDestinationAfterItsDelay)
{
    player->Play();
    QElapsedTimer clock;
    clock.start();
    sender->ExecuteEvent(Cue("/cue/1/start"), 200);
    const std::vector<QByteArray> got = receiver.Take(1);
    const qint64 elapsed = clock.elapsed();
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got.front(), Datagram("/cue/1/start"));
    EXPECT_GE(elapsed, 200);
    EXPECT_EQ(NotificationsAfterWaitingFor(1), 1);
}

TEST_F(CueSender, SendsNothingWhileThePlayerIsNotPlaying)
{
    sender->ExecuteEvent(Cue("/cue/1/start"), 0);
    EXPECT_TRUE(receiver.Take(1, 500).empty());
    EXPECT_EQ(notifications, 0);
}

// The changelog editor takes a cue typed with blanks or a tab before its
// address: it goes out with that address, not as an empty one.
TEST_F(CueSender, BlanksAndTabsBeforeTheAddressAreLeftOut)
{
    player->Play();
    sender->ExecuteEvent(Cue("  /cue/x 1"), 0);
    sender->ExecuteEvent(Cue("\t /cue/y"), 0);
    const std::vector<QByteArray> got = receiver.Take(2);
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(got.at(0), QByteArray::fromStdString(osc_test::Datagram("/cue/x", { 1 })));
    EXPECT_EQ(got.at(1), Datagram("/cue/y"));
}

// A changelog written elsewhere may hold a cue whose message begins with no
// address: it is not sent, the lamp does not light, and the error log says so.
TEST_F(CueSender, ACueWithoutAnAddressIsNotSent)
{
    player->Play();
    testing::internal::CaptureStderr();
    for (const char* message : { "cue/x 1", " 1 /cue/x", "   " }) {
        sender->ExecuteEvent(Cue(message), 0);
    }
    sender->ExecuteEvent(Cue("cue/later"), 20);
    sender->ExecuteEvent(Cue("/after"), 50);
    const std::vector<QByteArray> got = receiver.Take(2, 1500);
    const std::string written = testing::internal::GetCapturedStderr();
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got.front(), Datagram("/after"));
    EXPECT_NE(written.find("OSC cue \"S1\" not sent: OSC command does not begin with an address (/...)."),
        std::string::npos)
        << written;
    EXPECT_EQ(NotificationsAfterWaitingFor(1), 1);
}

TEST_F(CueSender, ShorterDelaysArriveFirst)
{
    player->Play();
    sender->ExecuteEvent(Cue("/late"), 250);
    sender->ExecuteEvent(Cue("/early"), 50);
    const std::vector<QByteArray> got = receiver.Take(2);
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(got.at(0), Datagram("/early"));
    EXPECT_EQ(got.at(1), Datagram("/late"));
}

TEST_F(CueSender, UnknownDestinationGoesToTheDefaultPortOnThisMachine)
{
    player->Play();
    sender->SetPort(static_cast<unsigned short>(receiver.Port()));
    testing::internal::CaptureStderr();
    sender->ExecuteEvent(Cue("/cue/2/start", "NETWORK7"), 0);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Unable to fully configure OSC Send command: "), std::string::npos) << written;
    EXPECT_NE(written.find(". Using default values of localhost:" + std::to_string(receiver.Port())),
        std::string::npos)
        << written;
    const std::vector<QByteArray> got = receiver.Take(1);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got.front(), Datagram("/cue/2/start"));
}

// A changelog comes from anyone sharing the show: a destination id that holds
// terminal control sequences is written escaped, not played on the terminal.
TEST_F(CueSender, AnUnknownDestinationIsNamedWithoutItsControlCharacters)
{
    player->Play();
    sender->SetPort(static_cast<unsigned short>(receiver.Port()));
    testing::internal::CaptureStderr();
    sender->ExecuteEvent(Cue("/cue/3/start", "\x1b]0;title\a\x1b[31mRED"), 0);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
    EXPECT_EQ(written.find('\a'), std::string::npos) << written;
    EXPECT_NE(written.find("\\x1b]0;title\\x07\\x1b[31mRED"), std::string::npos) << written;
    EXPECT_EQ(receiver.Take(1).size(), 1U);
}

// A cue that reaches this program itself may not bring playback back before it:
// it would fire again, and again.
TEST_F(CueSender, ACueToThisProgramNeverLoadsASongOrGoesBack)
{
    player->Play();
    sender->SetPort(static_cast<unsigned short>(receiver.Port())); // the receiver stands for our server
    testing::internal::CaptureStderr();
    for (const char* message : { "/mivo/song/1/play", "/mivo/play", "/mivo/prevsong", "/mivo/prevmarker",
             "/mivo/playheadback 960", "/mivo/event/VAMP1/go" }) {
        sender->ExecuteEvent(Cue(message, "NETWORK7"), 0);
    }
    sender->ExecuteEvent(Cue("/mivo/nextsong", "NETWORK7"), 0);
    const std::vector<QByteArray> got = receiver.Take(2, 1500);
    const std::string written = testing::internal::GetCapturedStderr();
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got.front(), Datagram("/mivo/nextsong"));
    EXPECT_NE(written.find("would load a song or move playback back"), std::string::npos) << written;
}

// Eight cues wait two seconds each (as many as there were threads to wait
// on once); a ninth with 50 ms, executed after them, still arrives first.
TEST_F(CueSender, ACueWithAShortDelayDoesNotWaitForLongerOnes)
{
    player->Play();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 8; ++i) {
        sender->ExecuteEvent(Cue("/long/" + std::to_string(i)), 2000);
    }
    sender->ExecuteEvent(Cue("/short"), 50);
    const std::vector<QByteArray> first = receiver.Take(1);
    const qint64 elapsed = clock.elapsed();
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first.front(), Datagram("/short"));
    EXPECT_GE(elapsed, 50);
    EXPECT_LT(elapsed, 1500);
    const std::vector<QByteArray> all = receiver.Take(9);
    ASSERT_EQ(all.size(), 9U);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(all.at(static_cast<std::size_t>(i) + 1), Datagram("/long/" + std::to_string(i)));
    }
    EXPECT_GE(clock.elapsed(), 2000);
}

// Eight threads send cues at once to two destinations, most at once and some
// after a delay: every cue arrives whole, once, and the lamp lights for each.
TEST_F(CueSender, CuesOfEightThreadsAtOnceAllArriveWhole)
{
    Receiver second;
    player->GetChangeLogEditor()->UpdateNetworks(
        { CL::NetworkPath("Lights", "NETWORK0", "127.0.0.1", receiver.Port(), false),
            CL::NetworkPath("Sound", "NETWORK1", "127.0.0.1", second.Port(), false) });
    player->Play();
    constexpr int kThreads = 8;
    constexpr int kCues = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kCues; ++i) {
                const std::string message
                    = "/cue/" + std::to_string(t) + "/" + std::to_string(i) + " " + std::to_string(i);
                sender->ExecuteEvent(
                    Cue(message, i % 2 == 0 ? "NETWORK0" : "NETWORK1"), i % 5 == 0 ? 1U : 0U);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<QByteArray> got = receiver.Take(kThreads * kCues / 2);
    const std::vector<QByteArray> more = second.Take(kThreads * kCues / 2);
    got.insert(got.end(), more.begin(), more.end());
    std::vector<QByteArray> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kCues; ++i) {
            expected.push_back(QByteArray::fromStdString(
                osc_test::Datagram("/cue/" + std::to_string(t) + "/" + std::to_string(i), { i })));
        }
    }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(NotificationsAfterWaitingFor(kThreads * kCues), kThreads * kCues);
}

TEST_F(CueSender, EnqueuedCuesAreHandedToTheMainWindow)
{
    std::vector<std::pair<std::string, uint32_t>> queued;
    QObject::connect(sender.get(), &MivoPlayerOscCallback::enqueueOscCommand, &context,
        [&](const CL::Osc& osc, uint32_t delay) {
            queued.emplace_back(osc.osc_properties().Message, delay);
        });
    std::thread([this] { sender->EnqueueEvent(Cue("/queued"), 75); }).join();
    const QDeadlineTimer limit(20000);
    while (queued.empty() && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(queued.size(), 1U);
    EXPECT_EQ(queued.front().first, "/queued");
    EXPECT_EQ(queued.front().second, 75U);
}

// Cues from four threads while the player is set and reset, then the sender is
// destroyed while cues still wait their delay: nothing crashes, the cues that
// were started are still sent.
TEST_F(CueSender, SurvivesPlayerSwapsAndItsOwnEndWhileCuesWait)
{
    player->Play();
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &stop] {
            for (int i = 0; i < 40 && !stop.load(); ++i) {
                sender->ExecuteEvent(Cue("/stress/" + std::to_string(t)), static_cast<unsigned>(i % 3));
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        if (i % 2 == 0) {
            sender->ResetInterface();
        } else {
            sender->SetInterface(player);
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    sender->SetInterface(player);
    for (int i = 0; i < 3; ++i) {
        sender->ExecuteEvent(Cue("/last"), 300);
    }
    sender.reset(); // waits for the cues it started
    const std::vector<QByteArray> got = receiver.Take(1000, 3000);
    int last = 0;
    for (const QByteArray& datagram : got) {
        last += datagram == Datagram("/last") ? 1 : 0;
    }
    EXPECT_EQ(last, 3);
}

} // namespace
