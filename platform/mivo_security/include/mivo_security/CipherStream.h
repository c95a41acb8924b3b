#pragma once

#include <istream>
#include <string>

namespace mivo_sec {

// A read-only view of an enciphered file's plain content.
//
// The content is deciphered and checked completely when the stream object is
// built, so a reader never sees bytes of a damaged file or of a file opened with
// the wrong key. When opening failed, IsValid() is false, ErrorMessage() says
// why and GetStream() is an empty stream (its first read hits end of file).
//
// GetStream() returns the same std::istream every time; its read position is
// shared by every caller, so whoever reads it from the start should seek it back
// to 0 first (GetStream().seekg(0)).
class CipherStream {
public:
    virtual ~CipherStream();

    CipherStream(const CipherStream&) = delete;
    CipherStream& operator=(const CipherStream&) = delete;

    virtual std::istream& GetStream() = 0;
    virtual bool IsValid() const = 0;
    // One sentence naming the file and what is wrong; empty when IsValid().
    virtual const std::string& ErrorMessage() const = 0;

protected:
    CipherStream() = default;
};

} // namespace mivo_sec
