/*
 * Takes flock locks and sorts the outcome into FileLock values, telling a lock held elsewhere
 * apart from a file system that gives no locks.
 */
#include "kit/FileLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kit {

FileLock LockFile(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation) == 0) {
            return FileLock::Locked;
        }
        switch (errno) {
        case EINTR:
            // A signal cut the wait short: the lock is tried again.
            continue;
        case EWOULDBLOCK:
            return FileLock::HeldElsewhere;
        case ENOLCK:
        case EOPNOTSUPP:
        case ENOSYS:
            return FileLock::NoLocks;
        default:
            return FileLock::Failed;
        }
    }
}

bool GivesNoLocks(const std::string& path)
{
    // Not blocking: a FIFO of that name must not hold us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    // A shared, non-blocking try; a file that cannot be opened gives false.
    const bool none = LockFile(fd, LOCK_SH | LOCK_NB) == FileLock::NoLocks;
    ::close(fd);
    return none;
}

} // namespace kit
