#include "Utf8Text.h"

#include <cstddef>
#include <cstdint>

namespace CL::detail {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the sequence at `at`: 1 to 4 when it is well formed, or the negative
// length of an encoded surrogate (three bytes, one character to replace), or 0
// for a byte that starts nothing valid.
int SequenceAt(const std::string& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    std::uint32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - at < static_cast<std::size_t>(length)) {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
        if (!IsContinuation(byte)) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    if ((length == 3 && codePoint < 0x800)
        || (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF))) {
        return 0;
    }
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
        return -3;
    }
    return length;
}

} // namespace

std::string ValidUtf8(std::string text)
{
    // Most texts are ASCII throughout, and those are passed over here at once.
    std::size_t at = 0;
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) {
        ++at;
    }
    while (at < text.size()) {
        const int length = SequenceAt(text, at);
        if (length <= 0) {
            break;
        }
        at += static_cast<std::size_t>(length);
    }
    if (at == text.size()) {
        return text;
    }
    std::string out(text, 0, at);
    while (at < text.size()) {
        const int length = SequenceAt(text, at);
        if (length > 0) {
            out.append(text, at, static_cast<std::size_t>(length));
            at += static_cast<std::size_t>(length);
        } else {
            out += kReplacement;
            at += length < 0 ? static_cast<std::size_t>(-length) : 1;
        }
    }
    return out;
}

} // namespace CL::detail
