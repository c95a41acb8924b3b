#pragma once

#include <cstddef>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// RapidJSON gathers a whole text or number in memory before it hands it on, even
// one the reader then ignores: a single long one in a changelog would cost its
// length in memory whatever the reader keeps. Texts and numbers are held to a
// length here, which the writer keeps to as well.
namespace CL::detail {

// Follows JSON text piece by piece and knows the length of the token it is in:
// a text with its quotes and escapes, or a run of a number or literal. It looks
// at the bytes many at a time where it can: every byte of every changelog read
// or written passes through it.
class JsonTokenLength {
public:
    // Longest token a changelog file may hold, in bytes of the file.
    static constexpr std::size_t kMaxBytes = std::size_t { 16 } << 20;

    // Why a parse of text cut by Scan ended, at `offset`, for the sentence of
    // every reading of a changelog.
    static std::string TooLongWhy(std::size_t offset)
    {
        return "it holds a text or number longer than " + std::to_string(kMaxBytes / (1024 * 1024))
            + " MiB (at byte " + std::to_string(offset) + ")";
    }

    // Takes the next piece of the text. Returns where in it a token grows longer
    // than kMaxBytes (the first byte too many), or `end` when none does.
    const char* Scan(const char* begin, const char* end) noexcept
    {
        if (length_ + static_cast<std::size_t>(end - begin) <= kMaxBytes) {
            // No token can grow too long in this piece, whatever it holds.
            Follow(begin, end);
            return end;
        }
        const char* p = begin;
        while (p != end) {
            if (inText_) {
                p = ScanText(p, end);
            } else {
                p = ScanBetweenTexts(p, end);
            }
            if (p == nullptr) {
                return tooLongAt_;
            }
        }
        return end;
    }

private:
    // Follows a piece to its end, in which no token can grow too long: only
    // where the piece leaves the text is wanted. Sixteen bytes without a
    // backslash are taken at once, their quotes only switching between in and
    // out of a text; a byte at a time elsewhere.
    void Follow(const char* begin, const char* end) noexcept
    {
        bool inText = inText_;
        bool escaped = escaped_;
        const char* lastOpening = nullptr; // quote in this piece
        const char* lastQuote = nullptr; // opening or closing
        const char* p = begin;
        while (p != end) {
#if defined(__SSE2__)
            if (!escaped && end - p >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))) == 0) {
                    auto quotes
                        = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
                    for (; quotes != 0; quotes &= quotes - 1) {
                        lastQuote = p + __builtin_ctz(quotes);
                        lastOpening = inText ? lastOpening : lastQuote;
                        inText = !inText;
                    }
                    p += 16;
                    continue;
                }
            }
#endif
            if (inText) {
                if (escaped) {
                    escaped = false;
                } else if (*p == '\\') {
                    escaped = true;
                } else if (*p == '"') {
                    inText = false;
                    lastQuote = p;
                }
            } else if (*p == '"') {
                inText = true;
                lastOpening = p;
                lastQuote = p;
            }
            ++p;
        }
        // The length of the token the piece ends in.
        if (inText) {
            length_ = lastOpening != nullptr ? static_cast<std::size_t>(end - lastOpening)
                                             : length_ + static_cast<std::size_t>(end - begin);
        } else {
            const char* from = lastQuote != nullptr ? lastQuote + 1 : begin;
            const char* run = end;
            while (run != from && !IsSeparator(*(run - 1))) {
                --run;
            }
            if (run != from) {
                length_ = static_cast<std::size_t>(end - run);
            } else {
                // Bytes right after a text count on from it, as Scan counts them.
                std::size_t before = length_;
                if (lastOpening != nullptr) {
                    before = static_cast<std::size_t>(lastQuote + 1 - lastOpening);
                } else if (lastQuote != nullptr) {
                    before = length_ + static_cast<std::size_t>(lastQuote + 1 - begin);
                }
                length_ = before + static_cast<std::size_t>(end - from);
            }
        }
        inText_ = inText;
        escaped_ = escaped;
    }

    // Counts `n` more bytes from `p`; false (with tooLongAt_) when they pass the
    // limit.
    bool Count(const char* p, std::size_t n) noexcept
    {
        if (length_ + n > kMaxBytes) {
            tooLongAt_ = p + (kMaxBytes - length_);
            return false;
        }
        length_ += n;
        return true;
    }

    // Whether the backslashes right before `at` (none before `from`) are odd in
    // number, so that they escape the byte at `at`.
    static bool Escapes(const char* from, const char* at) noexcept
    {
        std::size_t backslashes = 0;
        while (at != from && *(at - 1) == '\\') {
            --at;
            ++backslashes;
        }
        return backslashes % 2 == 1;
    }

    // Inside a text: on to its closing quote, or to the end of the piece.
    // Null when the text grows too long.
    const char* ScanText(const char* p, const char* end) noexcept
    {
        if (escaped_) {
            escaped_ = false;
            if (!Count(p, 1)) {
                return nullptr;
            }
            return p + 1;
        }
        for (const char* from = p;;) {
            const char* quote = FindQuote(from, end);
            if (quote == nullptr) {
                if (!Count(p, static_cast<std::size_t>(end - p))) {
                    return nullptr;
                }
                escaped_ = Escapes(p, end);
                return end;
            }
            if (!Escapes(p, quote)) {
                if (!Count(p, static_cast<std::size_t>(quote + 1 - p))) {
                    return nullptr;
                }
                inText_ = false;
                return quote + 1;
            }
            from = quote + 1;
        }
    }

    // Between texts: numbers and literals, each ended by a separator, up to the
    // next text's opening quote. Null when one grows too long.
    const char* ScanBetweenTexts(const char* p, const char* end) noexcept
    {
        const char* quote = FindQuote(p, end);
        const char* stop = quote != nullptr ? quote : end;
        if (length_ + static_cast<std::size_t>(stop - p) <= kMaxBytes) {
            // Nothing here can pass the limit: only the run at its end counts on.
            const char* run = stop;
            while (run != p && !IsSeparator(*(run - 1))) {
                --run;
            }
            length_ = run == p ? length_ + static_cast<std::size_t>(stop - p)
                               : static_cast<std::size_t>(stop - run);
        } else {
            for (; p != stop; ++p) {
                if (IsSeparator(*p)) {
                    length_ = 0;
                } else if (!Count(p, 1)) {
                    return nullptr;
                }
            }
        }
        if (quote == nullptr) {
            return end;
        }
        inText_ = true;
        length_ = 1;
        return quote + 1;
    }

    // The first '"' from `p` on, or null. Most texts and the gaps between them
    // are a few bytes long, and a call of memchr for each cost more than the
    // search: sixteen bytes are looked at at once here.
    static const char* FindQuote(const char* p, const char* end) noexcept
    {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        while (end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote));
            if (found != 0) {
                return p + __builtin_ctz(static_cast<unsigned>(found));
            }
            p += 16;
        }
#endif
        for (; p != end; ++p) {
            if (*p == '"') {
                return p;
            }
        }
        return nullptr;
    }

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
    const char* tooLongAt_ = nullptr;
};

} // namespace CL::detail
