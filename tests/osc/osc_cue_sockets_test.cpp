// The sockets OSC cues leave by, one per destination, shared by every thread
// that sends; datagrams to receivers on the loopback interface.

#include "OscCueSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using mivo::osc::OscCueSockets;

namespace {

// A UDP socket on 127.0.0.1 whose datagrams the test reads.
class Receiver {
public:
    explicit Receiver(int port = 0)
        : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        timeval wait { 0, 200000 };
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~Receiver() { ::close(fd_); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    bool Bound() const { return bound_; }
    int Port() const { return port_; }

    // Reads until `count` datagrams came or none came for a while.
    std::vector<std::string> Take(std::size_t count)
    {
        std::vector<std::string> got;
        char buffer[2048];
        int quiet = 0;
        while (got.size() < count && quiet < 25) {
            const ssize_t size = ::recv(fd_, buffer, sizeof buffer, 0);
            if (size < 0) {
                ++quiet;
                continue;
            }
            got.emplace_back(buffer, static_cast<std::size_t>(size));
        }
        return got;
    }

private:
    int fd_;
    bool bound_ = false;
    int port_ = 0;
};

std::string Payload(int thread, int i)
{
    // Long enough that a datagram cut or mixed with another would show.
    return "/cue/" + std::to_string(thread) + "/" + std::to_string(i)
        + std::string(100, static_cast<char>('a' + i % 26));
}

// Threads send at once to `receivers` in turn; every datagram must arrive whole,
// once.
void SendFromThreadsAndCheck(
    OscCueSockets& sockets, std::vector<Receiver*> receivers, int threadCount, int perThread)
{
    std::atomic<int> failed { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string payload = Payload(t, i);
                const Receiver& to = *receivers[static_cast<std::size_t>(t + i) % receivers.size()];
                if (!sockets.Send("127.0.0.1", to.Port(), payload.data(), payload.size())) {
                    ++failed;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failed.load(), 0);

    std::vector<std::vector<std::string>> expected(receivers.size());
    for (int t = 0; t < threadCount; ++t) {
        for (int i = 0; i < perThread; ++i) {
            expected[static_cast<std::size_t>(t + i) % receivers.size()].push_back(Payload(t, i));
        }
    }
    for (std::size_t r = 0; r < receivers.size(); ++r) {
        std::vector<std::string> got = receivers[r]->Take(expected[r].size());
        std::sort(got.begin(), got.end());
        std::sort(expected[r].begin(), expected[r].end());
        EXPECT_EQ(got, expected[r]) << "receiver " << r;
    }
}

// Eight threads (as many as the cue pool has) on four destinations: one socket
// each, and every datagram arrives whole.
TEST(OscCueSockets, EightThreadsShareOneSocketPerDestination)
{
    Receiver a;
    Receiver b;
    Receiver c;
    Receiver d;
    OscCueSockets sockets;
    SendFromThreadsAndCheck(sockets, { &a, &b, &c, &d }, 8, 30);
    EXPECT_EQ(sockets.SocketCount(), 4U);
}

// More destinations than the table keeps, while threads send: the table starts
// afresh, sends that hold an old socket finish with it, and nothing is lost.
TEST(OscCueSockets, MoreDestinationsThanTheTableKeeps)
{
    Receiver a;
    Receiver b;
    Receiver c;
    Receiver d;
    Receiver e;
    OscCueSockets sockets(2);
    SendFromThreadsAndCheck(sockets, { &a, &b, &c, &d, &e }, 8, 20);
    EXPECT_LE(sockets.SocketCount(), 2U);
}

// A destination that does not listen yet (a desk started after the show) gets
// the cues that come once it does: the sockets are not connected, so the
// refusals of the first datagrams do not fail the later ones.
TEST(OscCueSockets, ADestinationThatStartsListeningLaterGetsTheNextCue)
{
    int port = 0;
    {
        Receiver probe;
        port = probe.Port();
    }
    OscCueSockets sockets;
    const std::string early = "/early";
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sockets.Send("127.0.0.1", port, early.data(), early.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Receiver late(port);
    if (!late.Bound()) {
        GTEST_SKIP() << "port " << port << " was taken meanwhile";
    }
    const std::string cue = "/late";
    EXPECT_TRUE(sockets.Send("127.0.0.1", port, cue.data(), cue.size()));
    EXPECT_EQ(late.Take(1), std::vector<std::string> { cue });
}

TEST(OscCueSockets, RefusesWhatCannotBeSent)
{
    Receiver receiver;
    OscCueSockets sockets;
    const std::string cue = "/cue";
    struct Case {
        std::string host;
        int port;
        std::size_t size;
        std::string error;
    };
    for (const Case& c : { Case { "127.0.0.1", receiver.Port(), 0, "the datagram is empty" },
             Case { "localhost", receiver.Port(), cue.size(), "\"localhost\" is not an IP address" },
             Case { "", receiver.Port(), cue.size(), "\"\" is not an IP address" },
             Case { "127.0.0.1", 0, cue.size(), "OSC port 0 is out of range" },
             Case { "127.0.0.1", 65536, cue.size(), "OSC port 65536 is out of range" } }) {
        std::string error;
        EXPECT_FALSE(sockets.Send(c.host, c.port, cue.data(), c.size, &error)) << c.host;
        EXPECT_EQ(error.rfind(c.error, 0), 0U) << error;
    }
    EXPECT_EQ(sockets.SocketCount(), 0U);
}

} // namespace
