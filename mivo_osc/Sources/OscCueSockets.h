#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace mivo::osc {

// The UDP sockets that OSC cues leave by: one per destination (address and
// port), made when the first datagram goes there and kept, so that a cue costs
// one sendto() and nothing else. Any number of threads may send at once, also
// to the same destination: the kernel writes each datagram whole, and the table
// of sockets is locked only to find or add one. A send never waits for room in
// the socket's buffer; a datagram that does not fit is dropped (false).
//
// The sockets are not connected, so a destination that has no listener yet does
// not make the next datagram to it fail. More than `maxSockets` destinations
// (a changelog can name any number) start the table afresh; a send that is
// still using a socket of the old table finishes with it.
class OscCueSockets {
public:
    static constexpr std::size_t kDefaultMaxSockets = 64;

    explicit OscCueSockets(std::size_t maxSockets = kDefaultMaxSockets);
    ~OscCueSockets();
    OscCueSockets(const OscCueSockets&) = delete;
    OscCueSockets& operator=(const OscCueSockets&) = delete;

    // Sends `size` bytes as one datagram to `host` (a numeric IPv4 or IPv6
    // address, "127.0.0.1", "::1", "fe80::1%eth0") on `port`. True when the
    // whole datagram was handed to the network; false for an empty datagram, a
    // host that is not a numeric address, a port outside 1-65535, or a failed
    // write, with the reason in `error` when one is given.
    bool Send(
        const std::string& host, int port, const void* data, std::size_t size, std::string* error = nullptr);

    std::size_t SocketCount() const;

private:
    class Socket;
    using Key = std::pair<std::string, int>;

    std::shared_ptr<Socket> SocketFor(const std::string& host, int port, std::string& error);

    const std::size_t maxSockets_;
    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<Socket>> sockets_;
};

} // namespace mivo::osc
