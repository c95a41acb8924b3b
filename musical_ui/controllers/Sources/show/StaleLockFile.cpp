#include "StaleLockFile.h"

#include <kit/FileLock.h>
#include <kit/RunningProgram.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QSysInfo>

#include <algorithm>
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
// program, host name, machine id, boot id, each ended by a newline; then the
// time of its claim, where its writer keeps its lock fresh.
struct Writer {
    qint64 pid = 0; // 0: unreadable
    QByteArray program; // empty: unreadable
    QString hostName;
    Same host = Same::Unreadable;
    Same boot = Same::Unreadable;
    bool whole = false;
    std::optional<QDateTime> since;
};

std::optional<QDateTime> ClaimTime(const QByteArray& line)
{
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(line), Qt::ISODate);
    if (!time.isValid() || ClaimTimeLine(time) != line + '\n') {
        return std::nullopt;
    }
    return time;
}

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
    writer.hostName = QString::fromUtf8(hostName.value_or(QByteArray()));
    const bool ourHostName = hostName && writer.hostName == QSysInfo::machineHostName();
    if (machineReads && !machine->isEmpty() && !ourMachine.isEmpty()) {
        // A clone of this machine's system image on another host has our
        // machine id, but a host name of its own.
        writer.host = *machine == ourMachine && ourHostName ? Same::Yes : Same::No;
    } else if (hostName && !hostName->isEmpty()) {
        writer.host = ourHostName ? Same::Yes : Same::No;
    }
    const QByteArray ourBoot = QSysInfo::bootUniqueId();
    if (const auto boot = line(4); boot && (*boot == ourBoot || IsBootId(*boot))) {
        writer.boot = *boot == ourBoot ? Same::Yes : Same::No;
    }
    writer.whole = writer.pid > 0 && !writer.program.isEmpty() && hostName && machineReads
        && writer.host != Same::Unreadable && writer.boot != Same::Unreadable;
    if (const auto since = line(5)) {
        writer.since = ClaimTime(*since);
    }
    return writer;
}

// `age`: since the lock file was last changed; a time ahead of ours (another
// clock's) is no age.
bool WriterIsGone(const Writer& writer, LockTerm term, std::chrono::system_clock::duration age,
    const LockAges& ages, bool heldHere)
{
    const bool aged = age > ages.unreadable;
    // Another machine's copy shows that it runs by keeping its lock fresh.
    if (term == LockTerm::WhileItRuns && writer.host == Same::No && writer.whole && writer.since
        && age > ages.unrefreshed) {
        return true;
    }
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

std::chrono::system_clock::time_point TimeOf(const struct timespec& time)
{
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

// A lock file as it was read: its lines and what the file system says of it.
struct LockFileRead {
    QByteArray content;
    struct stat status { };
};

// Reads the lock file open as `fd`; none where it is no plain file or a read
// fails, which tells nothing of the writer.
std::optional<LockFileRead> ReadLockFile(int fd)
{
    LockFileRead file;
    file.content = QByteArray(kMaxLockFileSize, '\0');
    qsizetype size = 0;
    if (::fstat(fd, &file.status) != 0 || !S_ISREG(file.status.st_mode)) {
        return std::nullopt;
    }
    while (size < file.content.size()) {
        const ssize_t got
            = ::read(fd, file.content.data() + size, static_cast<std::size_t>(file.content.size() - size));
        if (got == 0) {
            break;
        }
        if (got < 0 && errno != EINTR) {
            return std::nullopt;
        }
        size += got > 0 ? got : 0;
    }
    file.content.truncate(size);
    return file;
}

int OpenLockFile(const QByteArray& name)
{
    // Not blocking: a FIFO of that name must not hold us.
    return ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

// Reads and judges the lock file at `path`, and removes that very file (not
// one another copy has put in its place meanwhile) where its writer is gone.
// `now`: the time of the file system's clock.
bool RemoveIfWriterIsGone(const QString& path, LockTerm term, const LockAges& ages, bool heldHere,
    std::chrono::system_clock::time_point now)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = OpenLockFile(name);
    if (fd < 0) {
        return false;
    }
    const std::optional<LockFileRead> read = ReadLockFile(fd);
    struct stat named { };
    const bool removed = read
        && WriterIsGone(ReadWriter(read->content), term, now - TimeOf(read->status.st_mtim), ages, heldHere)
        && ::stat(name.constData(), &named) == 0 && named.st_ino == read->status.st_ino
        && named.st_dev == read->status.st_dev && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

bool RemoveUnderRemovalLock(
    const QString& path, LockTerm term, const LockAges& ages, bool heldHere, int depth)
{
    QLockFile removal(path + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0)) {
        const std::chrono::milliseconds instant(removal.staleLockTime());
        if (depth == 0 || removal.error() != QLockFile::LockFailedError
            || !RemoveUnderRemovalLock(
                removal.fileName(), LockTerm::Instant, LockAges { instant, instant }, false, depth - 1)
            || !removal.tryLock(0)) {
            return false;
        }
    }
    // The removal lock was written just now, by the clock that stamps the lock
    // file: on a network file system the server's, which may be minutes from
    // ours.
    struct stat made { };
    const bool stamped = ::stat(QFile::encodeName(removal.fileName()).constData(), &made) == 0;
    return RemoveIfWriterIsGone(
        path, term, ages, heldHere, stamped ? TimeOf(made.st_mtim) : std::chrono::system_clock::now());
}

} // namespace

bool RemoveStaleLockWithoutLocks(const QString& path, LockTerm term, LockAges ages, bool heldHere)
{
    return kit::GivesNoLocks(QFile::encodeName(path).toStdString())
        && RemoveUnderRemovalLock(path, term, ages, heldHere, kRemovalLockDepth);
}

std::optional<CopyOfAnotherMachine> CopyOfAnotherMachineIn(
    const QString& path, std::chrono::milliseconds unrefreshed)
{
    const int fd = OpenLockFile(QFile::encodeName(path));
    if (fd < 0) {
        return std::nullopt;
    }
    const std::optional<LockFileRead> read = ReadLockFile(fd);
    ::close(fd);
    if (!read) {
        return std::nullopt;
    }
    const Writer writer = ReadWriter(read->content);
    if (writer.host != Same::No || writer.hostName.isEmpty()) {
        return std::nullopt;
    }
    const auto changed = TimeOf(read->status.st_mtim);
    const auto toDateTime = [](std::chrono::system_clock::time_point time) {
        return QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
    };
    CopyOfAnotherMachine copy;
    copy.hostName = writer.hostName;
    // A copy that does not refresh its lock last changed it when it claimed the show.
    copy.since = writer.since ? writer.since->toLocalTime() : toDateTime(changed);
    if (writer.since) {
        // Told from the lock's age rather than its time: the clocks of the
        // machines and the file server may differ.
        using Duration = std::chrono::system_clock::duration;
        const auto now = std::chrono::system_clock::now();
        const Duration age = std::max(now - changed, Duration::zero());
        copy.leftFrom = toDateTime(
            now + std::max(std::chrono::duration_cast<Duration>(unrefreshed) - age, Duration::zero()));
    }
    return copy;
}

QByteArray ClaimTimeLine(const QDateTime& since)
{
    return since.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
}

} // namespace mivo
