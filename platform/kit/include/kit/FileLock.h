#pragma once

#include <string>

namespace kit {

// What flock(2) answers for a file.
enum class FileLock {
    // Held until the file is closed (or let go).
    Locked,
    // Asked with LOCK_NB: another open file holds a lock in the way.
    HeldElsewhere,
    // The file system gives no locks at all (ENOLCK, EOPNOTSUPP, ENOSYS: NFS
    // without its lock daemon): nobody can hold one, this process neither.
    NoLocks,
    // Anything else; errno says why.
    Failed,
};

// flock(fd, operation), asked again where a signal cut it short, so that a
// caller never takes an interrupted wait for a lock held elsewhere or for a
// file system without locks.
FileLock LockFile(int fd, int operation);

// Whether the file system that holds the file at `path` gives no locks: a
// shared lock is asked for without waiting and let go at once. False where the
// file cannot be opened, and where a lock is held on it: that is a lock.
bool GivesNoLocks(const std::string& path);

} // namespace kit
