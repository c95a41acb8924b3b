/*
 * Opens a changelog file for reading and refills the stream's buffer one piece at a time. The
 * constructor refuses an oversized file before opening it, then fills the first piece.
 */
#include "ChangeLogFileStream.h"

#include "ChangeLogReader.h"

#include <kit/Exceptions.h>
#include <kit/Path.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace CL::detail {

ChangeLogFileStream::ChangeLogFileStream(const std::string& path)
    : name_(std::filesystem::path(path).filename().string())
    , size_(kit::path::RegularFileSize(path, "The changelog file"))
{
    if (size_ > ChangeLogReader::kMaxFileBytes) {
        throw kit::IoError("The changelog file \"" + name_ + "\" is larger than "
            + std::to_string(ChangeLogReader::kMaxFileBytes / (1024 * 1024)) + " MiB and is not read.");
    }
    // Not blocking: a FIFO put in the file's place since the check above must
    // not hold us.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw kit::IoError(
            "Could not open the changelog file \"" + name_ + "\": " + std::strerror(errno) + ".");
    }
    Fill();
}

ChangeLogFileStream::~ChangeLogFileStream()
{
    ::close(fd_);
}

void ChangeLogFileStream::Fill()
{
    // consumed_ takes in the piece just used up, so Tell stays the offset in the file; the '\0'
    // makes Peek on an ended stream give 0.
    consumed_ += end_;
    pos_ = 0;
    end_ = 0;
    buffer_[0] = '\0';
    // Once a piece was cut or a stop was asked for, no further read is made, so the stream stays
    // ended.
    if (tooLong_ || stopped_) {
        return;
    }
    if (stopRequested_ != nullptr && (*stopRequested_)()) {
        stopped_ = true;
        return;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_, kPiece);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A failed read keeps its errno and leaves the piece empty, which ends the stream just as
        // the file's end does.
        if (n < 0) {
            readError_ = errno;
        } else {
            end_ = static_cast<std::size_t>(n);
            const char* cut = tokens_.Scan(buffer_, buffer_ + end_);
            tooLong_ = cut != buffer_ + end_;
            end_ = static_cast<std::size_t>(cut - buffer_);
            buffer_[end_] = '\0';
        }
        return;
    }
}

} // namespace CL::detail
