#include "kit/AtomicFile.h"

#include "kit/Exceptions.h"
#include "kit/FileLock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

namespace fs = std::filesystem;

// Names the file and its folder: a save that fails because the folder has gone
// must say which folder it was.
std::string Failure(const std::string& what, const std::string& path, int error)
{
    const fs::path target(path);
    std::error_code noCurrentFolder;
    const fs::path whole = fs::absolute(target, noCurrentFolder);
    const fs::path folder = (noCurrentFolder ? target : whole).parent_path();
    return what + " \"" + target.filename().string() + "\" in the folder \"" + folder.string()
        + "\": " + std::strerror(error) + ".";
}

constexpr const char* kTempSuffix = ".tmp-";
constexpr std::size_t kTempRandomChars = 6;
constexpr char kTempChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Where the file system gives no locks (NFS without its lock daemon), a
// leftover untouched for this long is taken for one of a killed save: a live
// save writes to its file far more often.
constexpr std::chrono::seconds kUnlockedLeftoverAge { 3600 };

// A file name may take all of the 255 bytes a name may have (NAME_MAX on
// Linux's file systems): its temporary name keeps as much of it as fits, cut
// where a character begins.
constexpr std::size_t kNameMax = 255;

std::string TempPrefix(const fs::path& target)
{
    std::string name = target.filename().string();
    const std::size_t room = kNameMax - 1 - std::strlen(kTempSuffix) - kTempRandomChars;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    return "." + name + kTempSuffix;
}

bool IsTempChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// ".<name>.tmp-XXXXXX" for some name of one or more characters.
bool IsOurTempName(const std::string& name)
{
    const std::size_t suffix = std::strlen(kTempSuffix) + kTempRandomChars;
    if (name.size() < 2 + suffix || name.front() != '.'
        || name.compare(name.size() - suffix, std::strlen(kTempSuffix), kTempSuffix) != 0) {
        return false;
    }
    for (std::size_t i = name.size() - kTempRandomChars; i < name.size(); ++i) {
        if (!IsTempChar(name[i])) {
            return false;
        }
    }
    return true;
}

bool IsOurTempNameFor(const std::string& name, const std::string& prefix)
{
    return name.size() == prefix.size() + kTempRandomChars && name.compare(0, prefix.size(), prefix) == 0
        && IsOurTempName(name);
}

// Locks `fd` for as long as it is open. 0 when it is locked, or when the file
// system gives no locks at all; else why not.
int LockWhereLocksExist(int fd)
{
    const FileLock answer = LockFile(fd, LOCK_EX);
    return answer == FileLock::Failed ? errno : 0;
}

// Six characters of the random part, from the kernel's random bytes; where it
// has none to give, from the clock and a count, which differ enough (a clash
// only means another try).
std::string RandomPart()
{
    unsigned char bytes[kTempRandomChars] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<unsigned long long> count { 0 };
        unsigned long long mix
            = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count())
            ^ (static_cast<unsigned long long>(::getpid()) << 32) ^ (count++ * 0x9E3779B97F4A7C15ull);
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(mix);
            mix = (mix >> 8) | (mix << 56);
        }
    }
    std::string part;
    for (const unsigned char byte : bytes) {
        part += kTempChars[byte % (sizeof kTempChars - 1)];
    }
    return part;
}

// Removes the leftover at `path` unless a save is writing it: a save holds a
// lock on it for as long as it writes, and a killed save let go of its lock
// when it died. Where the file system gives no locks, a live save cannot be
// told, and only a leftover untouched for long goes.
void RemoveIfStale(const fs::path& path)
{
    // Not blocking: a FIFO of our name must not hold us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    struct stat info { };
    bool stale = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const FileLock answer = LockFile(fd, LOCK_EX | LOCK_NB);
        if (answer == FileLock::Locked) {
            stale = true;
        } else if (answer == FileLock::NoLocks) {
            const auto untouched = std::chrono::seconds(std::time(nullptr) - info.st_mtim.tv_sec);
            stale = untouched >= kUnlockedLeftoverAge;
        }
    }
    if (stale) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

// The leftovers in `folder` whose names `ours` takes.
template <typename Ours> void RemoveStaleIn(const fs::path& folder, const Ours& ours)
{
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
    if (error) {
        return;
    }
    for (const fs::directory_entry& entry : it) {
        // A symbolic link or anything else of that name is not a file we wrote.
        if (ours(entry.path().filename().string()) && !entry.is_symlink(error)
            && entry.is_regular_file(error)) {
            RemoveIfStale(entry.path());
        }
    }
}

// What a file that replaces `path` is given: the replaced file's mode and
// group, where a regular file is replaced.
struct Replaced {
    bool exists = false;
    mode_t mode = 0;
    gid_t group = 0;
};

Replaced ReplacedFile(const std::string& path, mode_t mode)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    // Whom `mode` gives nothing (group, others) the file it replaces never
    // gives anything: a private file stays private whatever it replaces.
    mode_t kept = info.st_mode & 0777;
    if ((mode & 0070) == 0) {
        kept &= ~mode_t { 0070 };
    }
    if ((mode & 0007) == 0) {
        kept &= ~mode_t { 0007 };
    }
    return { true, kept, info.st_gid };
}

} // namespace

void RemoveStaleTemporaryFiles(const std::string& path)
{
    const fs::path target(path);
    const std::string prefix = TempPrefix(target);
    RemoveStaleIn(
        target.parent_path(), [&prefix](const std::string& name) { return IsOurTempNameFor(name, prefix); });
}

void RemoveStaleTemporaryFilesIn(const std::string& folder)
{
    RemoveStaleIn(fs::path(folder), [](const std::string& name) { return IsOurTempName(name); });
}

StagedFile::StagedFile(const std::string& path, const std::function<void(const ContentSink&)>& produce,
    mode_t mode, const std::string& madeFrom)
    : path_(path)
{
    RemoveStaleTemporaryFiles(path);
    const fs::path target(path);
    const std::string start = (target.parent_path() / TempPrefix(target)).string();
    Replaced replaced = ReplacedFile(path, mode);
    if (!replaced.exists && !madeFrom.empty()) {
        replaced = ReplacedFile(madeFrom, mode);
    }
    // The lock on the temporary file, held until it is renamed into place, tells
    // another save's clean-up that it is being written. In the instant before we
    // hold it, a clean-up may take the new file for a stale one and remove it:
    // then we start again with a new name. A name that is taken already (the
    // random part met again) is passed over too.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        tempName_ = start + RandomPart();
        // Created with no more than `mode` and the replaced file's mode, less
        // the user's umask (or the folder's default ACL): a file the user made
        // private is private while its next save is written too.
        fd_ = ::open(tempName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
            replaced.exists ? mode & replaced.mode : mode);
        if (fd_ < 0) {
            if (errno == EEXIST && attempt < 100) {
                continue;
            }
            throw IoError(Failure("Could not create a temporary file to save", path, errno));
        }
        if (const int error = LockWhereLocksExist(fd_); error != 0) {
            Discard();
            throw IoError(Failure("Could not lock a temporary file to save", path, error));
        }
        struct stat opened { };
        struct stat named { };
        errno = 0;
        if (::fstat(fd_, &opened) == 0 && ::stat(tempName_.c_str(), &named) == 0
            && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
            break;
        }
        // Removed under us; the name, if it is there again, is another save's.
        const int error = errno ? errno : ENOENT;
        ::close(fd_);
        fd_ = -1;
        if (attempt >= 3) {
            throw IoError(Failure("Could not create a temporary file to save", path, error));
        }
    }
    auto fail = [this](const std::string& what, int error) {
        Discard();
        throw IoError(Failure(what, path_, error));
    };
    if (replaced.exists) {
        // The team's group where we may give it, and the replaced file's mode
        // after it (a change of group may clear bits of the mode), both before
        // the first byte: whoever may read the file while it is written may
        // read the file it replaces.
        struct stat opened { };
        if (::fstat(fd_, &opened) == 0 && opened.st_gid != replaced.group
            && ::fchown(fd_, static_cast<uid_t>(-1), replaced.group) != 0) {
            // Not a group of ours: the file keeps the one it was made with.
        }
        if (::fchmod(fd_, replaced.mode) != 0) {
            fail("Could not set the permissions of", errno);
        }
    }

    const ContentSink sink = [this, &fail](std::string_view content) {
        const char* data = content.data();
        std::size_t left = content.size();
        while (left > 0) {
            ssize_t written = ::write(fd_, data, left);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail("Could not write", errno);
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    };
    try {
        produce(sink);
    } catch (...) {
        // Whatever stopped the content, the temporary file goes.
        Discard();
        throw;
    }
}

StagedFile::~StagedFile()
{
    Discard();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_))
    , tempName_(std::move(other.tempName_))
    , fd_(std::exchange(other.fd_, -1))
{
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        tempName_ = std::move(other.tempName_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void StagedFile::Discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(tempName_.c_str());
    }
}

void StagedFile::Commit()
{
    auto fail = [this](const std::string& what, int error) {
        Discard();
        throw IoError(Failure(what, path_, error));
    };
    if (fd_ < 0) {
        throw IoError(Failure("Could not put in place", path_, EBADF));
    }
    if (::fsync(fd_) != 0) {
        fail("Could not flush", errno);
    }
    // Renamed while still open and locked; written and flushed, so closing it
    // afterwards has nothing left to fail on.
    if (::rename(tempName_.c_str(), path_.c_str()) != 0) {
        fail("Could not put in place", errno);
    }
    ::close(fd_);
    fd_ = -1;
    // Make the rename itself durable.
    SyncFolderOf(path_);
}

void WriteFileAtomically(const std::string& path, const std::function<void(const ContentSink&)>& produce,
    mode_t mode, const std::string& madeFrom)
{
    StagedFile(path, produce, mode, madeFrom).Commit();
}

void SyncFolderOf(const std::string& path)
{
    const fs::path folder = fs::path(path).parent_path();
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode)
{
    WriteFileAtomically(
        path, [content](const ContentSink& sink) { sink(content); }, mode);
}

} // namespace kit
