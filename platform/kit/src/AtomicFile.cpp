#include "kit/AtomicFile.h"

#include "kit/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// Names the file and its folder: a save that fails because the folder has gone
// must say which folder it was.
std::string Failure(const std::string& what, const std::string& path, int error)
{
    const std::filesystem::path target(path);
    std::error_code noCurrentFolder;
    const std::filesystem::path whole = std::filesystem::absolute(target, noCurrentFolder);
    const std::filesystem::path folder = (noCurrentFolder ? target : whole).parent_path();
    return what + " \"" + target.filename().string() + "\" in the folder \"" + folder.string()
        + "\": " + std::strerror(error) + ".";
}

constexpr const char* kTempSuffix = ".tmp-";
constexpr std::size_t kTempRandomChars = 6; // mkstemp's XXXXXX

std::string TempPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + kTempSuffix;
}

// mkstemp fills its six characters from letters and digits.
bool IsOurTempName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + kTempRandomChars || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

} // namespace

void RemoveStaleTemporaryFiles(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = TempPrefix(target);
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return;
    }
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // A symbolic link or anything else of that name is not a file we wrote.
        if (!IsOurTempName(name, prefix) || !entry.is_regular_file(error) || entry.is_symlink(error)) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // A save in progress holds the lock; a killed one released it when it died.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(entry.path().c_str());
        }
        ::close(fd);
    }
}

void WriteFileAtomically(
    const std::string& path, const std::function<void(const ContentSink&)>& produce, mode_t mode)
{
    RemoveStaleTemporaryFiles(path);
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    std::string pattern = (folder / (TempPrefix(target) + "XXXXXX")).string();
    std::vector<char> tempName;
    int fd = -1;
    // The lock on the temporary file, held until it is renamed into place, tells
    // another save's clean-up that it is being written. In the instant before we
    // hold it, a clean-up may take the new file for a stale one and remove it:
    // then we start again with a new name.
    for (int attempt = 0; fd < 0; ++attempt) {
        tempName.assign(pattern.begin(), pattern.end());
        tempName.push_back('\0');
        fd = ::mkostemp(tempName.data(), O_CLOEXEC);
        if (fd < 0) {
            throw IoError(Failure("Could not create a temporary file to save", path, errno));
        }
        struct stat opened { };
        struct stat named { };
        errno = 0;
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &opened) != 0 || ::stat(tempName.data(), &named) != 0
            || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            const int error = errno ? errno : ENOENT;
            ::close(fd);
            fd = -1;
            if (attempt >= 3) {
                throw IoError(Failure("Could not create a temporary file to save", path, error));
            }
        }
    }
    auto fail = [&](const std::string& what, int error) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        ::unlink(tempName.data());
        throw IoError(Failure(what, path, error));
    };

    const ContentSink sink = [&](std::string_view content) {
        const char* data = content.data();
        std::size_t left = content.size();
        while (left > 0) {
            ssize_t written = ::write(fd, data, left);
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
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
            ::unlink(tempName.data());
        }
        throw;
    }
    // mkstemp makes the file private; most files we write are ordinary show files.
    if (::fchmod(fd, mode) != 0) {
        fail("Could not set the permissions of", errno);
    }
    if (::fsync(fd) != 0) {
        fail("Could not flush", errno);
    }
    // Renamed while still open and locked; written and flushed, so closing it
    // afterwards has nothing left to fail on.
    if (::rename(tempName.data(), path.c_str()) != 0) {
        fail("Could not put in place", errno);
    }
    ::close(fd);
    fd = -1;
    // Make the rename itself durable.
    SyncFolderOf(path);
}

void SyncFolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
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
