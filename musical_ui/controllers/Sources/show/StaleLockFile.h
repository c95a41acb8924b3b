#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace mivo {

// How long whoever wrote a lock file of Qt's (QLockFile) holds it.
enum class LockTerm {
    // For as long as the copy that wrote it runs: a show's claim.
    WhileItRuns,
    // For an instant: Qt's removal lock ("<lock>.rmlock"), made while a stale
    // lock is judged and removed.
    Instant,
};

// How old a lock file may get before its writer counts as gone, where nothing
// else shows it.
struct LockAges {
    // One that does not read whole (left empty or cut short by a crash while
    // it was written), and a removal lock.
    std::chrono::milliseconds unreadable;
    // One of a copy of another machine that keeps its lock fresh while it runs
    // (LockHeartbeat.h), since it was last refreshed.
    std::chrono::milliseconds unrefreshed;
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
// lock file counts as this machine's only where both its machine id and its
// host name are ours: a clone of this machine's system image started on
// another host has our machine id. A copy of another machine cannot be seen
// from here: its lock counts as left once it has not been refreshed for
// `ages.unrefreshed`, where the lock file says that its copy refreshes it (a
// lock of a copy that does not is kept whatever its age). A lock file that
// does not read whole (empty, cut short, a line garbled) counts as gone once
// it is older than `ages.unreadable`, unless its process id is a running copy
// of the program: a line that cannot be read never shows that a running copy
// has gone. A removal lock is held for an instant: it counts as gone once it
// is older than Qt's stale time for it, whoever wrote it. Ages are told by
// the file system's clock (the removal lock's time), not this machine's, which
// may differ.
//
// `heldHere`: whether this process holds the lock at `path` (a claim of its
// own), for a lock file that names this very process.
bool RemoveStaleLockWithoutLocks(const QString& path, LockTerm term, LockAges ages, bool heldHere);

// The copy of another machine that the lock file of a show names.
struct CopyOfAnotherMachine {
    QString hostName;
    // When it claimed the show.
    QDateTime since;
    // From when its lock counts as left if it stops refreshing it now (it has
    // stopped running there); none where its lock is not refreshed and is kept
    // whatever its age.
    std::optional<QDateTime> leftFrom;
};

// What the lock file at `path` says of its writer where that is a copy of
// another machine; none where it is this machine's or cannot be read.
std::optional<CopyOfAnotherMachine> CopyOfAnotherMachineIn(
    const QString& path, std::chrono::milliseconds unrefreshed);

// The line a copy that keeps its lock fresh adds to the lock file of Qt's it
// made, after Qt's own lines: when it claimed the show (UTC, ISO 8601), read
// by the copies that judge its lock (Qt reads only its own lines).
QByteArray ClaimTimeLine(const QDateTime& since);

} // namespace mivo
