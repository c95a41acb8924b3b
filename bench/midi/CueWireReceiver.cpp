/*
 * Binds a UDP socket on the loopback address to a port the kernel picks, asks for nanosecond
 * kernel receive stamps and a 100 ms receive timeout, and measures the real-time minus monotonic
 * clock offset. A reader thread then takes datagrams until Stop, turning each "/cue/<n>" stamp
 * into steady time by subtracting that offset. Stop joins the thread before returning arrivals_,
 * so the vector is read only once the reader is gone.
 */
#include "CueWireReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

std::chrono::nanoseconds ClockNow(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

CueWireReceiver::CueWireReceiver(std::size_t capacity)
    : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
{
    // Read appends only while size is below capacity, so the vector never reallocates under the
    // reader; cues past capacity are dropped.
    arrivals_.reserve(capacity);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // The port stays zero, so bind takes any free port; getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("cue receiver");
        // No reader thread is started and port_ stays 0.
        return;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    // The timeout wakes recvmsg regularly so Read can see stop_; Stop waits at most about 100 ms.
    const timeval wait { 0, 100000 };
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The narrowest of a few readings of both clocks.
    std::chrono::nanoseconds best = std::chrono::nanoseconds::max();
    for (int i = 0; i < 20; ++i) {
        const auto before = ClockNow(CLOCK_MONOTONIC);
        const auto real = ClockNow(CLOCK_REALTIME);
        const auto after = ClockNow(CLOCK_MONOTONIC);
        if (after - before < best) {
            best = after - before;
            // Midpoint of the monotonic pair: before 1000 ns and after 1040 ns put the real
            // reading at 1020; the narrowest pair bounds the error best.
            realMinusSteady_ = real - (before + (after - before) / 2);
        }
    }
    reader_ = std::thread([this] { Read(); });
}

CueWireReceiver::~CueWireReceiver()
{
    // Joining before close keeps the reader from using a closed descriptor.
    Stop();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::vector<std::pair<std::uint32_t, CueWireReceiver::TimePoint>> CueWireReceiver::Stop()
{
    stop_.store(true);
    if (reader_.joinable()) {
        reader_.join();
    }
    return arrivals_;
}

void CueWireReceiver::Read()
{
    char data[256];
    char control[CMSG_SPACE(sizeof(timespec))];
    while (!stop_.load()) {
        iovec part { data, sizeof data };
        msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t size = ::recvmsg(fd_, &message, 0);
        // A timeout or error: loop back to check stop_.
        if (size <= 0) {
            continue;
        }
        const auto fallback = ClockNow(CLOCK_MONOTONIC);
        std::chrono::nanoseconds arrival = fallback;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp {};
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                arrival = std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)
                    - realMinusSteady_;
            }
        }
        // "/cue/<n>", NUL-padded.
        const std::string_view text(data, ::strnlen(data, static_cast<std::size_t>(size)));
        constexpr std::string_view kPrefix = "/cue/";
        std::uint32_t cue = 0;
        // "/cue/12" gives 12; "/cue/" or "/cue/x" is skipped.
        if (text.substr(0, kPrefix.size()) != kPrefix
            || std::from_chars(text.data() + kPrefix.size(), text.data() + text.size(), cue).ec
                != std::errc()) {
            continue;
        }
        if (arrivals_.size() < arrivals_.capacity()) {
            arrivals_.emplace_back(cue, TimePoint(std::chrono::duration_cast<TimePoint::duration>(arrival)));
        }
    }
}
