#include "ShowFolderLock.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <iostream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

// True where the file system gives no locks on `path` (NFS without its lock
// daemon): flock answers that it has none, not that another holds one.
bool NoLocksOn(const QString& path)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    int result = 0;
    while ((result = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) { }
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// Whether the copy that wrote the lock file at `path` is gone: its lines are
// Qt's (process id, program, host name, machine id, boot id). Only a copy of
// this machine can be known gone: from this boot, when no process has its id
// or only a zombie does; from an earlier boot, always.
bool WriterIsGone(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || lines.size() < 5
        || QString::fromUtf8(lines[2]) != QSysInfo::machineHostName()
        || lines[3] != QSysInfo::machineUniqueId()) {
        return false;
    }
    if (lines[4] != QSysInfo::bootUniqueId()) {
        return true;
    }
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    // Killed, and not yet reaped by whoever started it: a zombie holds no show.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && line.mid(end + 2, 1) == "Z";
}

// Qt removes the lock file of a copy that died only under a system lock, which
// a file system without locks never gives: such a show would stay shut for
// good after a crash. There the lock file of a copy known to be gone is
// removed here, under Qt's own removal lock (made by exclusive creation, which
// needs no system lock); a lock of another machine, or of a copy that runs,
// stays.
bool RemoveLockOfDeadCopy(const QString& path)
{
    if (!NoLocksOn(path)) {
        return false;
    }
    QLockFile removal(path + QStringLiteral(".rmlock"));
    return removal.tryLock(0) && WriterIsGone(path) && QFile::remove(path);
}

} // namespace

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
    // saying for half a minute that the show is open elsewhere.
    lockFile->setStaleLockTime(kUnreadableLockAgeMs);
    if (lockFile->tryLock(0)) {
        return;
    }
    if (lockFile->error() == QLockFile::LockFailedError
        && RemoveLockOfDeadCopy(QFile::decodeName(LockFileOf(folder).string().c_str()))
        && lockFile->tryLock(0)) {
        return;
    }
    if (lockFile->error() == QLockFile::LockFailedError) {
        throw ShowOpenElsewhereError(showName, programName);
    }
    std::cerr << "The show folder could not be claimed for this window (" << LockFileOf(folder).string()
              << "); it opens without.\n";
    lockFile.reset();
}

ShowFolderLock::~ShowFolderLock() = default;

bool ShowFolderLock::Claims(const std::filesystem::path& folder) const
{
    return LockFileOf(showFolder.lexically_normal()) == LockFileOf(folder.lexically_normal());
}

} // namespace mivo
