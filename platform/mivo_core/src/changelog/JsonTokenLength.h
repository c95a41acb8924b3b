#pragma once

#include <cstddef>

// RapidJSON gathers a whole text or number in memory before it hands it on, even
// one the reader then ignores: a single long one in a changelog would cost its
// length in memory whatever the reader keeps. Texts and numbers are held to a
// length here, which the writer keeps to as well.
namespace CL::detail {

// Follows JSON text a character at a time and knows the length of the token it
// is in: a text with its quotes and escapes, or a run of a number or literal.
class JsonTokenLength {
public:
    // Longest token a changelog file may hold, in bytes of the file.
    static constexpr std::size_t kMaxBytes = std::size_t { 16 } << 20;

    // False once the token `c` belongs to is longer than kMaxBytes.
    bool Add(char c) noexcept
    {
        if (inText_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inText_ = false;
            }
        } else if (c == '"') {
            inText_ = true;
            length_ = 0;
        } else if (IsSeparator(c)) {
            length_ = 0;
            return true;
        }
        return ++length_ <= kMaxBytes;
    }

private:
    static bool IsSeparator(char c) noexcept
    {
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case ',':
        case ':':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
        }
    }

    bool inText_ = false;
    bool escaped_ = false;
    std::size_t length_ = 0;
};

// A RapidJSON input stream over `In` that ends (gives '\0', which no JSON text
// holds outside a text and which ends a text as damaged) where a token grows
// longer than JsonTokenLength::kMaxBytes.
template <typename In> class TokenBoundStream {
public:
    using Ch = typename In::Ch;

    explicit TokenBoundStream(In& in)
        : in_(in)
    {
    }

    Ch Peek() const { return tooLong_ ? Ch('\0') : in_.Peek(); }
    Ch Take()
    {
        if (tooLong_) {
            return Ch('\0');
        }
        const Ch c = in_.Take();
        tooLong_ = !length_.Add(static_cast<char>(c));
        return c;
    }
    std::size_t Tell() const { return in_.Tell(); }
    // A token was longer than allowed; the stream ended there.
    bool TooLong() const { return tooLong_; }

    // Not used by a reader.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) { }
    void Flush() { }
    std::size_t PutEnd(Ch*) { return 0; }

private:
    In& in_;
    JsonTokenLength length_;
    bool tooLong_ = false;
};

} // namespace CL::detail
