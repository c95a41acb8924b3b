/*
 * Reads a whole regular file into a string and refuses folders, pipes, devices and anything over
 * maxBytes. It throws ReadError carrying errno, or IoError, with a sentence that names the file by
 * `what`. The size is checked once from fstat and again as the bytes arrive.
 */
#include "kit/WholeFile.h"

#include "kit/Exceptions.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

[[noreturn]] void ThrowUnreadable(const std::string& what, int error)
{
    throw ReadError(what + " could not be read: " + std::strerror(error) + ".", error);
}

[[noreturn]] void ThrowTooLarge(const std::string& what, unsigned long long size, std::size_t maxBytes)
{
    throw IoError(what + " is " + std::to_string(size) + " bytes long, more than the "
        + std::to_string(maxBytes) + " bytes it may have.");
}

// Closes the descriptor when it leaves scope, so every throw below still closes the file; not
// copyable, so it is closed once.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { ::close(fd_); }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::string ReadWholeFile(const std::string& path, std::size_t maxBytes, const std::string& what)
{
    // O_NONBLOCK: a FIFO in the file's place must not hold the open; it is
    // refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        ThrowUnreadable(what, errno);
    }
    const Descriptor file(fd);
    struct stat info { };
    if (::fstat(file.get(), &info) != 0) {
        ThrowUnreadable(what, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw IoError(what + " is not a regular file"
            + (S_ISDIR(info.st_mode) ? " (it is a folder)." : " (it is a pipe, socket or device)."));
    }
    // A file of exactly maxBytes passes; one byte more is refused before any read.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ThrowTooLarge(what, static_cast<unsigned long long>(info.st_size), maxBytes);
    }
    std::string content;
    // The fstat size only sizes the buffer; reading goes on to the end of the file, whatever its
    // size.
    content.reserve(static_cast<std::size_t>(info.st_size));
    char piece[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), piece, sizeof piece);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowUnreadable(what, errno);
        }
        // A read of 0 is the end, also for a file that shrank since fstat.
        if (got == 0) {
            return content;
        }
        // Grown since it was looked at: bounded all the same.
        if (content.size() + static_cast<std::size_t>(got) > maxBytes) {
            ThrowTooLarge(what, content.size() + static_cast<std::size_t>(got), maxBytes);
        }
        content.append(piece, static_cast<std::size_t>(got));
    }
}

} // namespace kit
