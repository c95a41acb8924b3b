#pragma once

#include <QString>

#include <chrono>

namespace mivo {

// How long whoever wrote a lock file of Qt's (QLockFile) holds it.
enum class LockTerm {
    // For as long as the copy that wrote it runs: a show's claim.
    WhileItRuns,
    // For an instant: Qt's removal lock ("<lock>.rmlock"), made while a stale
    // lock is judged and removed.
    Instant,
};

// Qt removes the lock file of a copy that is gone only under a system lock,
// which a file system without locks (NFS without its lock daemon) never gives.
// There the lock file at `path` is removed here where its writer is gone, as Qt
// judges it where locks exist, under Qt's own removal lock ("<path>.rmlock",
// made by exclusive creation, which needs no system lock); a removal lock left
// behind by a copy killed in the middle of a removal goes the same way. True
// when the lock file was removed; false too where the file system gives locks,
// as Qt judges there.
//
// A writer counts as gone when the lock file shows it: from this machine, and
// from an earlier boot, or with no process of its id, or its id given to
// another program since (the lock file's second line names the program). A
// lock file that does not read whole (empty, cut short, a line garbled) counts
// as gone once it is older than `staleTime`, unless its process id is a running
// copy of the program: a line that cannot be read never shows that a running
// copy has gone. A removal lock is held for an instant: it counts as gone once
// it is older than Qt's stale time for it, whoever wrote it.
//
// `heldHere`: whether this process holds the lock at `path` (a claim of its
// own), for a lock file that names this very process.
bool RemoveStaleLockWithoutLocks(
    const QString& path, LockTerm term, std::chrono::milliseconds staleTime, bool heldHere);

} // namespace mivo
