#include "StaleLockFile.h"

#include <kit/FileLock.h>
#include <kit/RunningProgram.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivo {

namespace {

// Qt's lock files are a few lines; anything past this is not one.
constexpr qsizetype kMaxLockFileSize = 4096;
// A removal lock left behind by a copy killed while it removed one, and the
// removal lock of that: as deep as removal locks are taken away.
constexpr int kRemovalLockDepth = 2;

enum class Same { Yes, No, Unreadable };

bool IsHex(const QByteArray& text, qsizetype length)
{
    if (text.size() != length) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

bool IsDigits(const QByteArray& text)
{
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.isEmpty();
}

// A boot id as the kernel gives it: 8-4-4-4-12 hex digits.
bool IsBootId(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split('-');
    const qsizetype lengths[] = { 8, 4, 4, 4, 12 };
    if (parts.size() != 5) {
        return false;
    }
    for (qsizetype i = 0; i < 5; ++i) {
        if (!IsHex(parts[i], lengths[i])) {
            return false;
        }
    }
    return true;
}

// What the lines of a lock file of Qt's say of its writer: process id,
// program, host name, machine id, boot id, each ended by a newline.
struct Writer {
    qint64 pid = 0; // 0: unreadable
    QByteArray program; // empty: unreadable
    Same host = Same::Unreadable;
    Same boot = Same::Unreadable;
    bool whole = false;
};

Writer ReadWriter(const QByteArray& content)
{
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast(); // what follows the last newline is cut short
    const auto line = [&lines](qsizetype i) -> std::optional<QByteArray> {
        return i < lines.size() ? std::optional(lines[i]) : std::nullopt;
    };
    Writer writer;
    if (const auto pid = line(0); pid && pid->size() <= 10 && IsDigits(*pid)) {
        bool isNumber = false;
        const qint64 value = pid->toLongLong(&isNumber, 10);
        writer.pid = isNumber && value > 0 && value <= INT_MAX ? value : 0;
    }
    writer.program = line(1).value_or(QByteArray());
    const QByteArray ourMachine = QSysInfo::machineUniqueId();
    const auto machine = line(3);
    const bool machineReads = machine && (*machine == ourMachine || IsHex(*machine, 32));
    const auto hostName = line(2);
    if (machineReads && !machine->isEmpty() && !ourMachine.isEmpty()) {
        writer.host = *machine == ourMachine ? Same::Yes : Same::No;
    } else if (hostName && !hostName->isEmpty()) {
        writer.host = QString::fromUtf8(*hostName) == QSysInfo::machineHostName() ? Same::Yes : Same::No;
    }
    const QByteArray ourBoot = QSysInfo::bootUniqueId();
    if (const auto boot = line(4); boot && (*boot == ourBoot || IsBootId(*boot))) {
        writer.boot = *boot == ourBoot ? Same::Yes : Same::No;
    }
    writer.whole = writer.pid > 0 && !writer.program.isEmpty() && hostName && machineReads
        && writer.host != Same::Unreadable && writer.boot != Same::Unreadable;
    return writer;
}

bool WriterIsGone(const Writer& writer, LockTerm term, bool aged, bool heldHere)
{
    // Another machine's processes are not to be seen from here.
    kit::RunningProgram running = kit::RunningProgram::Unknown;
    if (writer.pid > 0 && writer.host != Same::No) {
        if (writer.pid == QCoreApplication::applicationPid()) {
            // An id of a copy that is gone, given to this process since.
            running = heldHere ? kit::RunningProgram::Named : kit::RunningProgram::None;
        } else {
            // This program is the one a show's lock names, where that line is cut.
            running = kit::ProgramRunningAs(
                writer.pid, writer.program.isEmpty() ? kit::ProgramName() : writer.program.toStdString());
        }
    }
    const bool shownGone = writer.host == Same::Yes
        && (writer.boot == Same::No || running == kit::RunningProgram::None
            || (running == kit::RunningProgram::Another && !writer.program.isEmpty()));
    if (shownGone) {
        return true;
    }
    if (term == LockTerm::Instant) {
        return aged;
    }
    const bool mayRun = writer.pid > 0
        && (running == kit::RunningProgram::Named || running == kit::RunningProgram::Unknown);
    return !writer.whole && aged && !mayRun;
}

// Reads and judges the lock file at `path`, and removes that very file (not
// one another copy has put in its place meanwhile) where its writer is gone.
bool RemoveIfWriterIsGone(
    const QString& path, LockTerm term, std::chrono::milliseconds staleTime, bool heldHere)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat opened { };
    QByteArray content(kMaxLockFileSize, '\0');
    qsizetype size = 0;
    bool read = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    while (read && size < content.size()) {
        const ssize_t got
            = ::read(fd, content.data() + size, static_cast<std::size_t>(content.size() - size));
        if (got == 0) {
            break;
        }
        if (got < 0 && errno != EINTR) {
            // A read that fails tells nothing of the writer.
            read = false;
        }
        size += got > 0 ? got : 0;
    }
    content.truncate(size);
    const auto age = std::chrono::system_clock::now()
        - std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(opened.st_mtim.tv_sec)
                + std::chrono::nanoseconds(opened.st_mtim.tv_nsec)));
    // A time ahead of ours (another machine's clock) is no age.
    const bool aged = age > staleTime;
    struct stat named { };
    const bool removed = read && WriterIsGone(ReadWriter(content), term, aged, heldHere)
        && ::stat(name.constData(), &named) == 0 && named.st_ino == opened.st_ino
        && named.st_dev == opened.st_dev && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

bool RemoveUnderRemovalLock(
    const QString& path, LockTerm term, std::chrono::milliseconds staleTime, bool heldHere, int depth)
{
    QLockFile removal(path + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0)) {
        if (depth == 0 || removal.error() != QLockFile::LockFailedError
            || !RemoveUnderRemovalLock(removal.fileName(), LockTerm::Instant,
                std::chrono::milliseconds(removal.staleLockTime()), false, depth - 1)
            || !removal.tryLock(0)) {
            return false;
        }
    }
    return RemoveIfWriterIsGone(path, term, staleTime, heldHere);
}

} // namespace

bool RemoveStaleLockWithoutLocks(
    const QString& path, LockTerm term, std::chrono::milliseconds staleTime, bool heldHere)
{
    return kit::GivesNoLocks(QFile::encodeName(path).toStdString())
        && RemoveUnderRemovalLock(path, term, staleTime, heldHere, kRemovalLockDepth);
}

} // namespace mivo
