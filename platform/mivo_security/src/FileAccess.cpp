#include "FileAccess.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    std::size_t headBytes, const HeadCheck& checkHead)
{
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
    std::string content(checkHead ? std::min(headBytes, fileSize) : fileSize, '\0');
    std::size_t done = 0;
    while (done < fileSize) {
        if (done == content.size()) {
            // The head is in: it decides whether the rest is read at all.
            checkHead(content, fileSize);
            content.resize(fileSize);
        }
        ssize_t n = ::read(fd.get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            int err = errno;
            throw kit::IoError(
                std::string("Cannot read the ") + what + " " + Quoted(path) + ": " + Reason(err) + ".");
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A file that shrinks or grows while it is read is being rewritten by
    // someone; what we hold would be neither the old nor the new content.
    char extra = 0;
    if (done != content.size() || ::read(fd.get(), &extra, 1) != 0) {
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
