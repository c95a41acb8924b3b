#include "FileAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BackgroundRelease.h"
#include "kit/AtomicFile.h"
#include "kit/Exceptions.h"

namespace mivo_sec::detail {

namespace {

std::string Reason(int err)
{
    return std::strerror(err);
}

// Closes a descriptor on every way out of a function.
class Fd {
public:
    explicit Fd(int fd)
        : fd_(fd)
    {
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace

std::string Quoted(const std::string& path)
{
    std::string out = "\"";
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    out += '"';
    return out;
}

std::string ReadWholeFile(const std::string& path, std::size_t maxBytes, const char* what,
    std::size_t headBytes, const HeadCheck& checkHead, const std::atomic<bool>* stop)
{
    ThrowIfStopped(stop);
    // O_NONBLOCK keeps a FIFO in place of the file from stalling the open; it is
    // refused just below as not being a plain file.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        int err = errno;
        throw kit::IoError(
            std::string("Cannot open the ") + what + " " + Quoted(path) + ": " + Reason(err) + ".");
    }
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0) {
        int err = errno;
        throw kit::IoError(
            std::string("Cannot read the ") + what + " " + Quoted(path) + ": " + Reason(err) + ".");
    }
    if (!S_ISREG(st.st_mode)) {
        throw kit::IoError(std::string("The ") + what + " " + Quoted(path) + " is not a plain file.");
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        throw kit::IoError(std::string("The ") + what + " " + Quoted(path) + " is "
            + std::to_string(st.st_size) + " bytes long, more than the " + std::to_string(maxBytes)
            + " bytes accepted.");
    }
    const auto fileSize = static_cast<std::size_t>(st.st_size);
    const std::size_t headSize = checkHead ? std::min(headBytes, fileSize) : 0;
    bool headChecked = !checkHead;
    // Grown a piece at a time rather than filled whole first: each step, the
    // stop request included, stays a few milliseconds long.
    std::string content;
    content.reserve(checkHead ? headSize : fileSize);
    while (content.size() < fileSize) {
        if (!headChecked && content.size() == headSize) {
            // The head is in: it decides whether the rest is read at all.
            checkHead(content, fileSize);
            headChecked = true;
            content.reserve(fileSize);
        }
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            ReleaseInBackground(std::move(content));
            throw ReadingStopped();
        }
        const std::size_t done = content.size();
        const std::size_t piece = std::min((headChecked ? fileSize : headSize) - done, kStopCheckBytes);
        content.resize(done + piece);
        const ssize_t n = ::read(fd.get(), content.data() + done, piece);
        const int err = errno;
        content.resize(done + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0) {
            if (err == EINTR) {
                continue;
            }
            throw kit::IoError(
                std::string("Cannot read the ") + what + " " + Quoted(path) + ": " + Reason(err) + ".");
        }
        if (n == 0) {
            break;
        }
    }
    if (!headChecked && content.size() == fileSize) {
        checkHead(content, fileSize);
    }
    // A file that shrinks or grows while it is read is being rewritten by
    // someone; what we hold would be neither the old nor the new content.
    char extra = 0;
    if (content.size() != fileSize || ::read(fd.get(), &extra, 1) != 0) {
        throw kit::IoError(std::string("The ") + what + " " + Quoted(path) + " changed while it was read.");
    }
    return content;
}

void WriteFileAtomically(
    const std::string& path, const void* data, std::size_t size, mode_t mode, const char* what)
{
    try {
        kit::WriteFileAtomically(path, std::string_view(static_cast<const char*>(data), size), mode);
    } catch (const kit::IoError& error) {
        throw kit::IoError(
            std::string("Cannot write the ") + what + " " + Quoted(path) + ". " + error.what());
    }
}

} // namespace mivo_sec::detail
