#pragma once

#include "JsonTokenLength.h"

#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Every byte of the file is taken here: in line even in RapidJSON's larger
    // functions, which would otherwise call it.
    [[gnu::always_inline]] Ch Take()
    {
        const Ch c = buffer_[pos_];
        if (pos_ < end_ && ++pos_ == end_) {
            Fill();
        }
        return c;
    }
    std::size_t Tell() const { return consumed_ + pos_; }
    // Takes spaces, tabs and line ends up to the next other byte (or the end).
    void SkipWhitespace();
    // The system's error number of a read that failed (the stream ends there);
    // 0 while none has.
    int ReadError() const { return readError_; }
    // Nothing is left to take: the file is read to its end (or to where the
    // stream ended). A '\0' of the file's own is a byte left to take.
    bool AtEnd() const { return pos_ >= end_; }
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
    // The piece, its '\0' and room for a sixteen-byte look from any byte of it.
    char buffer_[kPiece + 16] = {};
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t consumed_ = 0;
    int readError_ = 0;
    JsonTokenLength tokens_;
    bool tooLong_ = false;
    const std::function<bool()>* stopRequested_ = nullptr;
    bool stopped_ = false;
};

inline void ChangeLogFileStream::SkipWhitespace()
{
    for (;;) {
        const char* at = buffer_ + pos_;
#if defined(__SSE2__)
        // Sixteen bytes at a time: the '\0' after the piece stops the run,
        // and the slack after it keeps each look inside the buffer.
        for (;;) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                _mm_or_si128(
                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))));
            const auto other = static_cast<unsigned>(_mm_movemask_epi8(blank)) ^ 0xffffu;
            if (other != 0) {
                at += __builtin_ctz(other);
                break;
            }
            at += 16;
        }
#else
        while (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t') {
            ++at;
        }
#endif
        pos_ = static_cast<std::size_t>(at - buffer_);
        if (pos_ < end_ || end_ == 0) {
            return;
        }
        Fill();
    }
}

} // namespace CL::detail

namespace rapidjson {

// A changelog is written indented, and RapidJSON passes over whitespace a byte
// at a time through Peek and Take; the stream passes over it in its own buffer.
template <> inline void SkipWhitespace(CL::detail::ChangeLogFileStream& in)
{
    in.SkipWhitespace();
}

} // namespace rapidjson
