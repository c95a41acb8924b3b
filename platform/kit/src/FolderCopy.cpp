/*
 * Copies a folder tree. CopyFolder walks `from`, makes each missing folder under `to` and copies
 * each regular file's content and permission bits, with sendfile or, where sendfile refuses, with
 * read and write. The first error stops the walk and is left in `error`; an entry that is neither
 * a folder nor a regular file stops it with not_supported.
 */
#include "kit/FolderCopy.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

namespace fs = std::filesystem;

std::error_code SystemError(int error)
{
    return { error, std::generic_category() };
}

// The rest of `in` written to `out` through user space, for where sendfile
// takes no such files. 0 or the error.
int CopyByReading(int in, int out)
{
    char piece[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, piece, sizeof piece);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got < 0 ? errno : 0;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, piece + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR) {
                return errno;
            }
            // A write interrupted by a signal adds nothing and is tried again.
            done += put > 0 ? put : 0;
        }
    }
}

// Copies `in` from where it stands to its end. A write cut short (a disk that
// filled up) is followed by another, whose failure carries the reason.
int CopyContent(int in, int out)
{
    for (bool first = true;; first = false) {
        // Chunks of up to 1 GiB from the current offset; a return of 0 means the end.
        const ssize_t sent = ::sendfile(out, in, nullptr, std::size_t { 1 } << 30);
        if (sent > 0) {
            continue;
        }
        if (sent == 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        // Only a refusal before any byte was sent falls back to reading.
        if (first && (errno == EINVAL || errno == ENOSYS)) {
            return CopyByReading(in, out);
        }
        return errno;
    }
}

std::error_code CopyFile(const fs::path& from, const fs::path& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return SystemError(errno);
    }
    struct stat info { };
    int error = ::fstat(in, &info) != 0 ? errno : 0;
    int out = -1;
    if (error == 0) {
        // O_EXCL: an existing file at the target fails with EEXIST and is never overwritten. The
        // mode keeps the permission, set-id and sticky bits, less the umask.
        out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
        error = out < 0 ? errno : CopyContent(in, out);
    }
    // A failing close counts as an error, but never hides an earlier one.
    if (out >= 0 && ::close(out) != 0 && error == 0) {
        error = errno;
    }
    ::close(in);
    return error == 0 ? std::error_code() : SystemError(error);
}

} // namespace

void CopyFolder(const fs::path& from, const fs::path& to, std::error_code& error)
{
    error.clear();
    // A missing target folder is made with the source folder's attributes; any other error in
    // checking it stops the copy.
    if (!fs::is_directory(to, error)) {
        if (error && error != std::errc::no_such_file_or_directory) {
            return;
        }
        fs::create_directory(to, from, error);
        if (error) {
            return;
        }
    }
    fs::directory_iterator it(from, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path target = to / it->path().filename();
        // fs::status follows symlinks, so a link to a folder or file is copied as what it points
        // to.
        const fs::file_status status = fs::status(it->path(), error);
        if (error) {
            return;
        }
        if (fs::is_directory(status)) {
            CopyFolder(it->path(), target, error);
        } else if (fs::is_regular_file(status)) {
            error = CopyFile(it->path(), target);
        } else {
            error = std::make_error_code(std::errc::not_supported);
        }
        if (error) {
            return;
        }
    }
}

} // namespace kit
