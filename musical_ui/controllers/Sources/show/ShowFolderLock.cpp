#include "ShowFolderLock.h"

#include "StaleLockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <set>

#include <unistd.h>

namespace mivo {

namespace {

std::string UserText(const QString& showName, const QString& programName)
{
    const QString show = showName.isEmpty() ? QStringLiteral("This show")
                                            : QStringLiteral("The show \u201C%1\u201D").arg(showName);
    return (show
        + QStringLiteral(" is already open in another window of %1. Please go on in that window: this one "
                         "closes and leaves the show as it is.")
              .arg(programName))
        .toStdString();
}

// The lock files this process holds: a lock file that names this very
// process is a claim of its own only where it is one of these.
class HeldHere {
public:
    static void Add(const QString& path)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        held.insert(Key(path));
    }
    static void Remove(const QString& path)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        held.erase(Key(path));
    }
    static bool Holds(const QString& path)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return held.count(Key(path)) > 0;
    }

private:
    static QString Key(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

    static inline std::mutex mutex;
    static inline std::set<QString> held;
};

std::mutex lastUnclaimedMutex;
std::string lastUnclaimed;

void SetLastUnclaimed(const std::string& why)
{
    const std::lock_guard<std::mutex> guard(lastUnclaimedMutex);
    lastUnclaimed = why;
}

// Why no lock file could be made in `folder`, as the system says it ("Read-only
// file system"); a general reason where the folder takes files.
std::string WhyNoFileIn(const std::filesystem::path& folder)
{
    if (::access(folder.c_str(), W_OK) != 0) {
        return std::strerror(errno);
    }
    return "it could not be made";
}

} // namespace

std::string ShowFolderLock::WhyLastUnclaimed()
{
    const std::lock_guard<std::mutex> guard(lastUnclaimedMutex);
    return lastUnclaimed;
}

ShowOpenElsewhereError::ShowOpenElsewhereError(const QString& showName, const QString& programName)
    : std::runtime_error(UserText(showName, programName))
{
}

std::filesystem::path ShowFolderLock::LockFileOf(const std::filesystem::path& showFolder)
{
    const std::filesystem::path folder = showFolder.has_filename() ? showFolder : showFolder.parent_path();
    return folder.parent_path() / (folder.filename().string() + ".lock");
}

ShowFolderLock::ShowFolderLock(
    const std::filesystem::path& folder, const QString& showName, const QString& programName)
    : showFolder(folder)
    , lockFile(std::make_unique<QLockFile>(QFile::decodeName(LockFileOf(folder).string().c_str())))
{
    // A running copy holds a system lock on its lock file, which Qt must win
    // before it removes a stale one: however old, a live copy's lock stays. The
    // age only matters for a lock file whose contents do not read (left empty
    // by a crash while it was written): past a second it is no claim in the
    // making, so a restart right after the crash takes it over rather than
    // saying for half a minute that the show is open elsewhere. Where the file
    // system gives no locks, the lock file's lines are all there is to go by.
    lockFile->setStaleLockTime(kUnreadableLockAgeMs);
    if (lockFile->tryLock(0)) {
        HeldHere::Add(lockFile->fileName());
        SetLastUnclaimed({});
        return;
    }
    if (lockFile->error() == QLockFile::LockFailedError
        && RemoveStaleLockWithoutLocks(lockFile->fileName(), LockTerm::WhileItRuns,
            kUnlockedUnreadableLockAge, HeldHere::Holds(lockFile->fileName()))
        && lockFile->tryLock(0)) {
        HeldHere::Add(lockFile->fileName());
        SetLastUnclaimed({});
        return;
    }
    if (lockFile->error() == QLockFile::LockFailedError) {
        throw ShowOpenElsewhereError(showName, programName);
    }
    const std::filesystem::path lockPath = LockFileOf(folder);
    std::cerr << "The show folder could not be claimed for this window (" << lockPath.string()
              << "); it opens without.\n";
    whyUnclaimed = "The show could not be claimed for this window: its lock file \"" + lockPath.string()
        + "\" could not be made (" + WhyNoFileIn(lockPath.parent_path()) + "). Another window of "
        + programName.toStdString()
        + " could open the show at the same time, and neither would see the other's edits.";
    SetLastUnclaimed(whyUnclaimed);
    lockFile.reset();
}

ShowFolderLock::~ShowFolderLock()
{
    if (lockFile) {
        HeldHere::Remove(lockFile->fileName());
    }
}

bool ShowFolderLock::Claims(const std::filesystem::path& folder) const
{
    return LockFileOf(showFolder.lexically_normal()) == LockFileOf(folder.lexically_normal());
}

} // namespace mivo
