#pragma once

#include "JsonTokenLength.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace CL::detail {

// A changelog file opened for reading, as a read stream for RapidJSON: the file
// is read in pieces, never whole, and the stream ends where a token grows too
// long (JsonTokenLength), so that no reading of a changelog holds one in memory.
class ChangeLogFileStream {
public:
    using Ch = char;

    // Opens the file. Throws kit::IoError when it cannot be opened, is no
    // regular file, or is larger than ChangeLogReader::kMaxFileBytes.
    explicit ChangeLogFileStream(const std::string& path);
    ~ChangeLogFileStream();
    ChangeLogFileStream(const ChangeLogFileStream&) = delete;
    ChangeLogFileStream& operator=(const ChangeLogFileStream&) = delete;

    // The file's name (no folder), for messages, and its size when opened.
    const std::string& Name() const { return name_; }
    std::uintmax_t Size() const { return size_; }

    // The byte after the piece read is always '\0', so a look needs no bounds
    // check: RapidJSON looks at every byte of the file at least once.
    Ch Peek() const { return buffer_[pos_]; }
    Ch Take()
    {
        const Ch c = buffer_[pos_];
        if (pos_ < end_ && ++pos_ == end_) {
            Fill();
        }
        return c;
    }
    std::size_t Tell() const { return consumed_ + pos_; }
    bool Failed() const { return failed_; }
    const bool& TooLong() const { return tooLong_; }

    // Asked before each further piece of the file is read (every 64 KiB); once
    // it answers true the stream ends there, and Stopped says so. May be null.
    void StopWhen(const std::function<bool()>* stopRequested) { stopRequested_ = stopRequested; }
    bool Stopped() const { return stopped_; }

    // Not used by a reader.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) { }
    void Flush() { }
    std::size_t PutEnd(Ch*) { return 0; }

private:
    void Fill();

    std::string name_;
    std::uintmax_t size_ = 0;
    int fd_ = -1;
    static constexpr std::size_t kPiece = 1 << 16;
    char buffer_[kPiece + 1] = {};
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t consumed_ = 0;
    bool failed_ = false;
    JsonTokenLength tokens_;
    bool tooLong_ = false;
    const std::function<bool()>* stopRequested_ = nullptr;
    bool stopped_ = false;
};

} // namespace CL::detail
