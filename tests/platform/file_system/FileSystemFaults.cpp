// A file system whose faults a test chooses, for a program run with this
// library in LD_PRELOAD: flock answers as where no locks are to be had (NFS
// without its lock daemon), reads of one file fail past its first 64 KiB
// (or another readable part) as on a failing disk, writes into one folder
// fail as on a full disk, and setting a file's times (futimens) fails or waits
// as on a file server that fails or does not answer. Without a choice every
// call goes through untouched.
//
// Chosen at the start from the environment (for a program the test starts):
//   MIVO_FS_FAULT_FLOCK=ENOLCK|EOPNOTSUPP|ENOSYS|EINTR  (EINTR: every other call)
//   MIVO_FS_FAULT_READ_EIO=<file name>
//   MIVO_FS_FAULT_READ_EIO_FROM=<bytes>: its readable part (0: no read works)
//   MIVO_FS_FAULT_COUNT_FILE=<path>: a byte is added for each flock refused
//   MIVO_FS_FAULT_TIMES=EIO|HOLD  (HOLD: waits for as long as it is chosen)
//   MIVO_FS_FAULT_WRITE_ENOSPC=<folder>: writes to files directly in it fail
// or later by the calls of FileSystemFaults.h (for the test's own process).
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<int> flockError { 0 };
std::atomic<unsigned long> flockCalls { 0 };
std::atomic<unsigned long> flocksRefused { 0 };
std::atomic<const char*> failingName { nullptr };
std::atomic<off_t> readablePart { 64 * 1024 };
std::atomic<const char*> fullFolder { nullptr };
int countFd = -1;
// What futimens does: 0 (works), an error, or kHoldTimes.
constexpr int kHoldTimes = -1;
std::atomic<int> timesFault { 0 };
std::atomic<unsigned long> timesHeld { 0 };

template <typename Function> Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int ErrorNamed(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    const std::string text(name);
    return text == "ENOLCK"    ? ENOLCK
        : text == "EOPNOTSUPP" ? EOPNOTSUPP
        : text == "ENOSYS"     ? ENOSYS
        : text == "EINTR"      ? EINTR
                               : 0;
}

int TimesFaultNamed(const char* name)
{
    const std::string text(name == nullptr ? "" : name);
    return text == "EIO" ? EIO : text == "HOLD" ? kHoldTimes : 0;
}

[[gnu::constructor]] void ReadEnvironment()
{
    flockError = ErrorNamed(std::getenv("MIVO_FS_FAULT_FLOCK"));
    timesFault = TimesFaultNamed(std::getenv("MIVO_FS_FAULT_TIMES"));
    if (const char* name = std::getenv("MIVO_FS_FAULT_READ_EIO"); name != nullptr && *name != '\0') {
        failingName = ::strdup(name);
    }
    if (const char* from = std::getenv("MIVO_FS_FAULT_READ_EIO_FROM"); from != nullptr && *from != '\0') {
        readablePart = std::strtoll(from, nullptr, 10);
    }
    if (const char* folder = std::getenv("MIVO_FS_FAULT_WRITE_ENOSPC");
        folder != nullptr && *folder != '\0') {
        fullFolder = ::strdup(folder);
    }
    if (const char* path = std::getenv("MIVO_FS_FAULT_COUNT_FILE"); path != nullptr && *path != '\0') {
        countFd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
}

// The path of the file `fd` is open on; false where it cannot be told.
bool PathOf(int fd, char (&target)[4096])
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0) {
        return false;
    }
    target[length] = '\0';
    return true;
}

// Whether a read of `fd` now is to fail: it reads the chosen file past its
// readable part.
bool ReadFails(int fd)
{
    const char* name = failingName.load();
    if (name == nullptr) {
        return false;
    }
    char target[4096];
    if (!PathOf(fd, target)) {
        return false;
    }
    const char* slash = std::strrchr(target, '/');
    if (std::strcmp(slash == nullptr ? target : slash + 1, name) != 0) {
        return false;
    }
    return ::lseek(fd, 0, SEEK_CUR) >= readablePart.load();
}

// Whether a write to `fd` is to fail: it writes a file directly in the full
// folder.
bool WriteFails(int fd)
{
    const char* folder = fullFolder.load();
    if (folder == nullptr) {
        return false;
    }
    char target[4096];
    if (!PathOf(fd, target)) {
        return false;
    }
    const char* slash = std::strrchr(target, '/');
    const std::size_t length = std::strlen(folder);
    return slash != nullptr && static_cast<std::size_t>(slash - target) == length
        && std::strncmp(target, folder, length) == 0;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (WriteFails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, buffer, size);
}

int flock(int fd, int operation)
{
    static const auto next = Next<int (*)(int, int)>("flock");
    const int error = flockError.load();
    const bool refused = error != 0 && (error != EINTR || flockCalls++ % 2 == 0);
    if (!refused) {
        return next(fd, operation);
    }
    ++flocksRefused;
    if (countFd >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(countFd, "f", 1);
    }
    errno = error;
    return -1;
}

ssize_t read(int fd, void* buffer, size_t size)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    if (ReadFails(fd)) {
        errno = EIO;
        return -1;
    }
    return next(fd, buffer, size);
}

ssize_t __read_chk(int fd, void* buffer, size_t size, size_t bufferSize)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t, size_t)>("__read_chk");
    if (ReadFails(fd)) {
        errno = EIO;
        return -1;
    }
    return next(fd, buffer, size, bufferSize);
}

int futimens(int fd, const struct timespec times[2])
{
    static const auto next = Next<int (*)(int, const struct timespec*)>("futimens");
    int fault = timesFault.load();
    if (fault == kHoldTimes) {
        ++timesHeld;
        while ((fault = timesFault.load()) == kHoldTimes) {
            ::usleep(1000);
        }
        --timesHeld;
    }
    if (fault != 0) {
        errno = fault;
        return -1;
    }
    return next(fd, times);
}

// The controls of FileSystemFaults.h.
void mivo_fs_faults_fail_flock(int error)
{
    flockError = error;
}

void mivo_fs_faults_fail_reads_of(const char* name, long long readableBytes)
{
    readablePart = static_cast<off_t>(readableBytes);
    failingName = name == nullptr || *name == '\0' ? nullptr : ::strdup(name);
}

void mivo_fs_faults_fail_writes_in(const char* folder)
{
    fullFolder = folder == nullptr || *folder == '\0' ? nullptr : ::strdup(folder);
}

unsigned long mivo_fs_faults_flocks_refused()
{
    return flocksRefused.load();
}

void mivo_fs_faults_fail_times(int error)
{
    timesFault = error;
}

unsigned long mivo_fs_faults_times_held()
{
    return timesHeld.load();
}

} // extern "C"
