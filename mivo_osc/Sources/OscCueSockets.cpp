/*
 * Keeps one unconnected UDP socket per host and port and sends each datagram with a single
 * non-blocking sendto(). Send checks the size and port, then SocketFor looks up the socket under
 * the mutex and creates it from a numeric address when it is missing. The datagram is sent after
 * the lock is released, on a shared_ptr the caller holds, so a table cleared in the meantime does
 * not close a socket still in use.
 */
#include "OscCueSockets.h"

#include "OscLimits.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mivo::osc {

class OscCueSockets::Socket {
public:
    // The resolved address is copied because getaddrinfo's result is freed right after this socket
    // is built.
    Socket(int fd, const sockaddr* address, socklen_t length)
        : fd_(fd)
        , length_(length)
    {
        std::memcpy(&address_, address, length);
    }
    // The Socket owns its descriptor and closes it when the last shared_ptr to it goes, which is
    // why copying is deleted.
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // One sendto(): the kernel keeps datagrams of several threads apart.
    bool Send(const void* data, std::size_t size, std::string* error) const
    {
        ssize_t sent = -1;
        do {
            // MSG_DONTWAIT drops the datagram rather than wait for buffer room, MSG_NOSIGNAL
            // avoids SIGPIPE, and a call interrupted by a signal (EINTR) is retried.
            sent = ::sendto(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL,
                reinterpret_cast<const sockaddr*>(&address_), length_);
        } while (sent < 0 && errno == EINTR);
        // A short count counts as a failure, as -1 does.
        if (sent == static_cast<ssize_t>(size)) {
            return true;
        }
        if (error != nullptr) {
            *error = sent < 0 ? std::string(std::strerror(errno)) : std::string("the datagram was cut short");
        }
        return false;
    }

private:
    const int fd_;
    sockaddr_storage address_ {};
    const socklen_t length_;
};

// A limit of 0 is taken as 1.
OscCueSockets::OscCueSockets(std::size_t maxSockets)
    : maxSockets_(maxSockets == 0 ? 1 : maxSockets)
{
}

OscCueSockets::~OscCueSockets() = default;

std::size_t OscCueSockets::SocketCount() const
{
    std::lock_guard lock(mutex_);
    return sockets_.size();
}

bool OscCueSockets::Send(
    const std::string& host, int port, const void* data, std::size_t size, std::string* error)
{
    // Empty datagrams and ports that IsValidOscPort rejects are refused before any socket is made,
    // so they never take a table slot.
    if (size == 0) {
        if (error != nullptr) {
            *error = "the datagram is empty";
        }
        return false;
    }
    if (!IsValidOscPort(port)) {
        if (error != nullptr) {
            *error = OscPortRangeError(port);
        }
        return false;
    }
    std::string reason;
    const std::shared_ptr<Socket> socket = SocketFor(host, port, reason);
    if (!socket) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    }
    return socket->Send(data, size, error);
}

std::shared_ptr<OscCueSockets::Socket> OscCueSockets::SocketFor(
    const std::string& host, int port, std::string& error)
{
    const Key key { host, port };
    std::lock_guard lock(mutex_);
    // The key is the host text and the port, so "::1" and "0:0:0:0:0:0:0:1" are two entries with
    // two sockets.
    if (const auto found = sockets_.find(key); found != sockets_.end()) {
        return found->second;
    }
    // Numeric only: no name lookup ever holds the lock or a sending thread.
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // The numeric flags make getaddrinfo fail on a host name instead of resolving it; AF_UNSPEC
    // accepts IPv4 or IPv6.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int failed = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (failed != 0 || found == nullptr) {
        error = "\"" + host + "\" is not an IP address";
        return nullptr;
    }
    // Only the first address returned is used; SOCK_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        ::freeaddrinfo(found);
        return nullptr;
    }
    auto socket = std::make_shared<Socket>(fd, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    // With the default limit of 64, the 65th destination empties the table and then becomes its
    // only entry.
    if (sockets_.size() >= maxSockets_) {
        sockets_.clear();
    }
    sockets_.emplace(key, socket);
    return socket;
}

} // namespace mivo::osc
