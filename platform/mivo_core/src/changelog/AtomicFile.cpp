/*
 * Writes a file through a temporary file beside it and a rename, and reads a whole file up to a
 * size limit. Both throw kit::IoError with a sentence that names the file without its folder. The
 * temporary file is made by mkstemp, filled, made readable by others, flushed and closed before
 * the rename. Any failure up to and including the rename removes the temporary file.
 */
#include "AtomicFile.h"

#include <kit/Exceptions.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CL::detail {

namespace {

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string Failure(const std::string& what, const std::string& path, int error)
{
    return what + " \"" + FileName(path) + "\": " + std::strerror(error) + ".";
}

} // namespace

void WriteFileAtomically(const std::string& path, std::string_view content)
{
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    // For "shows/a.logdata" the pattern is "shows/.a.logdata.tmp-XXXXXX". mkstemp replaces the X's
    // in place, which is why the name is a writable, '\0'-ended vector.
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');

    int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        throw kit::IoError(Failure("Could not create a temporary file to save", path, errno));
    }
    // Closes the descriptor only while it is still open (fd is -1 after the close below), removes
    // the temporary file and throws.
    auto fail = [&](const std::string& what, int error) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(tempName.data());
        throw kit::IoError(Failure(what, path, error));
    };

    const char* data = content.data();
    std::size_t left = content.size();
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
    // cut short by a signal is retried.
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
    // mkstemp makes the file private; a saved changelog is an ordinary show file.
    if (::fchmod(fd, 0644) != 0) {
        fail("Could not set the permissions of", errno);
    }
    if (::fsync(fd) != 0) {
        fail("Could not flush", errno);
    }
    int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0) {
        fail("Could not finish writing", errno);
    }
    if (::rename(tempName.data(), path.c_str()) != 0) {
        fail("Could not put in place", errno);
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

std::string ReadWholeFile(const std::string& path, std::size_t maxBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw kit::IoError(Failure("Could not open the changelog file", path, errno ? errno : ENOENT));
    }
    std::string content;
    char buffer[65536];
    // Reads in 64 KiB pieces and stops as soon as the total passes maxBytes, so an oversized file
    // is never held whole; the last short piece still counts through gcount.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (content.size() > maxBytes) {
            throw kit::IoError("The changelog file \"" + FileName(path) + "\" is larger than "
                + std::to_string(maxBytes / (1024 * 1024)) + " MiB and is not read.");
        }
    }
    if (in.bad()) {
        throw kit::IoError("The changelog file \"" + FileName(path) + "\" could not be read.");
    }
    return content;
}

} // namespace CL::detail
