/*
 * Encodes text as UTF-8 by hand, one UTF-16 unit or surrogate pair at a time: a high surrogate
 * directly followed by a low one becomes one four-byte sequence, and every other unit, a lone
 * surrogate included, gets its own one- to three-byte form.
 */
#include "ListedName.h"

namespace mivo::networking {

std::string ListedName(const QString& text)
{
    std::string out;
    // Three bytes per UTF-16 unit is the most any input needs: one unit yields at most three
    // bytes, and a pair of two units yields four.
    out.reserve(static_cast<std::size_t>(text.size()) * 3);
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            put(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else {
            put(unit.unicode());
        }
    }
    return out;
}

} // namespace mivo::networking
