#include "kit/LockHeartbeat.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

struct LockHeartbeat::State {
    std::string path;
    std::chrono::milliseconds interval;
    // The lock file this copy made: a file put in its place is another's,
    // though it may have the same inode number (given again once ours went).
    dev_t device = 0;
    ino_t inode = 0;
    std::string content;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool refreshing = false;
};

namespace {

enum class Refresh { Done, Failed, Lost };

// A lock file's lines are a few hundred bytes.
constexpr std::size_t kMaxLockFileSize = 4096;

// The content of the file open as `fd`, up to kMaxLockFileSize and one byte
// more; none where a read fails (errno says why).
std::optional<std::string> ContentOf(int fd)
{
    std::string content(kMaxLockFileSize + 1, '\0');
    std::size_t size = 0;
    while (size < content.size()) {
        const ssize_t got
            = ::pread(fd, content.data() + size, content.size() - size, static_cast<off_t>(size));
        if (got == 0) {
            break;
        }
        if (got < 0 && errno != EINTR) {
            return std::nullopt;
        }
        size += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    content.resize(size);
    return content;
}

// Not blocking: a FIFO of that name must not hold us.
int OpenLockFile(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

// errno says why, where it failed.
Refresh RefreshTimeOf(const LockHeartbeat::State& lock)
{
    const int fd = OpenLockFile(lock.path);
    if (fd < 0) {
        return errno == ENOENT ? Refresh::Lost : Refresh::Failed;
    }
    struct stat status { };
    Refresh refresh = Refresh::Failed;
    if (::fstat(fd, &status) == 0) {
        if (status.st_dev != lock.device || status.st_ino != lock.inode) {
            refresh = Refresh::Lost;
        } else if (const std::optional<std::string> content = ContentOf(fd); !content) {
            refresh = Refresh::Failed;
        } else if (*content != lock.content) {
            refresh = Refresh::Lost;
        } else {
            refresh = ::futimens(fd, nullptr) == 0 ? Refresh::Done : Refresh::Failed;
        }
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return refresh;
}

} // namespace

void LockHeartbeat::Run(const std::shared_ptr<State>& state)
{
    bool failing = false;
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (state->wake.wait_for(lock, state->interval, [&state] { return state->stopping; })) {
            return;
        }
        state->refreshing = true;
        lock.unlock();
        const Refresh refresh = RefreshTimeOf(*state);
        const int error = errno;
        lock.lock();
        state->refreshing = false;
        if (state->stopping) {
            return;
        }
        if (refresh == Refresh::Lost) {
            std::cerr << "The lock file " << state->path
                      << " is no longer this program's: it is no longer kept fresh.\n";
            return;
        }
        if (refresh == Refresh::Failed && !failing) {
            std::cerr << "The lock file " << state->path
                      << " could not be refreshed: " << std::strerror(error) << "; it is tried again.\n";
        }
        failing = refresh == Refresh::Failed;
    }
}

LockHeartbeat::LockHeartbeat(const std::filesystem::path& lockFile, std::chrono::milliseconds interval)
    : state(std::make_shared<State>())
{
    state->path = lockFile.string();
    state->interval = interval;
    const int fd = OpenLockFile(state->path);
    struct stat status { };
    std::optional<std::string> content;
    if (fd >= 0 && ::fstat(fd, &status) == 0) {
        content = ContentOf(fd);
    }
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!content) {
        std::cerr << "The lock file " << state->path
                  << " could not be read: it is not kept fresh: " << std::strerror(error) << '\n';
        return;
    }
    state->device = status.st_dev;
    state->inode = status.st_ino;
    state->content = std::move(*content);
    thread = std::thread(Run, state);
}

LockHeartbeat::~LockHeartbeat()
{
    if (!thread.joinable()) {
        return;
    }
    bool refreshing = false;
    {
        const std::lock_guard lock(state->mutex);
        state->stopping = true;
        refreshing = state->refreshing;
    }
    state->wake.notify_all();
    // Waiting for a refresh would hold up whoever lets the lock go (a window's
    // close) for as long as the file system does not answer.
    if (refreshing) {
        thread.detach();
    } else {
        thread.join();
    }
}

} // namespace kit
