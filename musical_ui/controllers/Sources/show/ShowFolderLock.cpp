#include "ShowFolderLock.h"

#include <kit/LockHeartbeat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace mivo {

namespace {

// A host name is at most 64 bytes; anything longer is cut for the notice.
constexpr qsizetype kLongestHostName = 64;

QString TimeText(const QDateTime& time)
{
    const QLocale locale;
    return time.date() == QDate::currentDate() ? locale.toString(time.time(), QLocale::ShortFormat)
                                               : locale.toString(time, QLocale::ShortFormat);
}

std::string UserText(const QString& showName, const QString& programName,
    const std::optional<CopyOfAnotherMachine>& anotherMachine, const QString& lockFile)
{
    const QString show = showName.isEmpty() ? QStringLiteral("This show")
                                            : QStringLiteral("The show \u201C%1\u201D").arg(showName);
    if (!anotherMachine) {
        return (show
            + QStringLiteral(
                " is already open in another window of %1. Please go on in that window: this one "
                "closes and leaves the show as it is.")
                  .arg(programName))
            .toStdString();
    }
    const QString host = anotherMachine->hostName.size() > kLongestHostName
        ? anotherMachine->hostName.left(kLongestHostName) + QStringLiteral("\u2026")
        : anotherMachine->hostName;
    QString text = show
        + QStringLiteral(" has been open in %1 on the computer \u201C%2\u201D since %3. Please go on there: "
                         "this window closes and leaves the show as it is.")
              .arg(programName, host, TimeText(anotherMachine->since));
    if (!anotherMachine->leftFrom) {
        // A copy that does not keep its lock fresh leaves no sign that it stopped.
        text += QStringLiteral("\n\nIf %1 no longer runs there, delete the file \u201C%2\u201D and start %1 "
                               "here again: the show then opens here.")
                    .arg(programName, lockFile);
    } else if (*anotherMachine->leftFrom > QDateTime::currentDateTime()) {
        text += QStringLiteral(
            "\n\nIf %1 no longer runs there (that computer stopped or lost its connection), "
            "start %1 here again from %2 on: the show then opens here.")
                    .arg(programName, TimeText(*anotherMachine->leftFrom));
    } else {
        text += QStringLiteral(
            "\n\nIf %1 no longer runs there (that computer stopped or lost its connection), "
            "start %1 here again in a few minutes: the show then opens here.")
                    .arg(programName);
    }
    return text.toStdString();
}

// Adds when this copy claimed the show to the lock file it has just made:
// another machine's copies read it, and take it as a promise that the lock is
// kept fresh. Where it cannot be added the lock is as a copy that does not
// refresh its lock leaves it: kept whatever its age.
void AddClaimTime(const QString& path)
{
    const QByteArray line = ClaimTimeLine(QDateTime::currentDateTimeUtc());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t wrote
            = ::write(fd, line.constData() + written, static_cast<std::size_t>(line.size() - written));
        if (wrote < 0 && errno != EINTR) {
            break;
        }
        written += wrote > 0 ? wrote : 0;
    }
    ::close(fd);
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

ShowOpenElsewhereError::ShowOpenElsewhereError(const QString& showName, const QString& programName,
    const std::optional<CopyOfAnotherMachine>& anotherMachine, const QString& lockFile)
    : std::runtime_error(UserText(showName, programName, anotherMachine, lockFile))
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
    const LockAges ages { kUnlockedUnreadableLockAge, kUnrefreshedLockAge };
    if (lockFile->tryLock(0)
        || (lockFile->error() == QLockFile::LockFailedError
            && RemoveStaleLockWithoutLocks(
                lockFile->fileName(), LockTerm::WhileItRuns, ages, HeldHere::Holds(lockFile->fileName()))
            && lockFile->tryLock(0))) {
        HeldHere::Add(lockFile->fileName());
        SetLastUnclaimed({});
        AddClaimTime(lockFile->fileName());
        heartbeat = std::make_unique<kit::LockHeartbeat>(LockFileOf(folder), kRefreshInterval);
        return;
    }
    if (lockFile->error() == QLockFile::LockFailedError) {
        throw ShowOpenElsewhereError(showName, programName,
            CopyOfAnotherMachineIn(lockFile->fileName(), kUnrefreshedLockAge), lockFile->fileName());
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
    heartbeat.reset();
    if (lockFile) {
        HeldHere::Remove(lockFile->fileName());
    }
}

bool ShowFolderLock::Claims(const std::filesystem::path& folder) const
{
    return LockFileOf(showFolder.lexically_normal()) == LockFileOf(folder.lexically_normal());
}

} // namespace mivo
