#include "JsonTokenLength.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using CL::detail::JsonTokenLength;

// The rule, one byte at a time: where a token first grows longer than the
// limit (a text counts from its opening quote to its closing one, escapes
// included; a run of other bytes up to a separator; bytes right after a text
// count on from it), or the text's size when none does.
std::size_t FirstByteTooMany(const std::string& text)
{
    bool inText = false;
    bool escaped = false;
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inText = false;
            }
            ++length;
        } else if (c == '"') {
            inText = true;
            length = 1;
        } else if (std::string_view(" \t\n\r,:[]{}").find(c) != std::string_view::npos) {
            length = 0;
        } else {
            ++length;
        }
        if (length > JsonTokenLength::kMaxBytes) {
            return i;
        }
    }
    return text.size();
}

// The text in pieces of the given sizes (the last size repeats).
std::size_t ScanInPieces(const std::string& text, std::mt19937& random)
{
    JsonTokenLength tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        // Small pieces split escapes and quotes from what they belong to.
        const std::size_t size = random() % 2 ? 1 + random() % 40 : 1 + random() % 100000;
        const std::size_t end = std::min(text.size(), at + size);
        const char* cut = tokens.Scan(text.data() + at, text.data() + end);
        if (cut != text.data() + end) {
            return static_cast<std::size_t>(cut - text.data());
        }
        at = end;
    }
    return text.size();
}

// Random JSON-like text full of quotes, escapes and separators, then a token
// near the limit: where the scan cuts it shows the state the scan carried
// through the start, piece by piece.
TEST(JsonTokenLength, CutsWhereTheByteRuleDoes)
{
    const std::size_t limit = JsonTokenLength::kMaxBytes;
    const std::string tails[] = {
        std::string(limit + 1, 'a'),
        "\"" + std::string(limit, 'b') + "\"",
        std::string(limit - 3, 'c') + "\"" + std::string(8, 'd'),
        "\\\"" + std::string(limit, 'e'),
        " " + std::string(limit, 'f') + ",",
    };
    const char alphabet[] = "\"\"\"\\\\\\aaaaaaaa  ,:{}[]x";
    std::mt19937 random(11);
    for (int round = 0; round < 36; ++round) {
        std::string start;
        const std::size_t length = random() % 3000;
        for (std::size_t i = 0; i < length; ++i) {
            start += alphabet[random() % (sizeof alphabet - 1)];
        }
        const std::string& tail = tails[static_cast<std::size_t>(round) % std::size(tails)];
        const std::string text = start + tail;
        EXPECT_EQ(ScanInPieces(text, random), FirstByteTooMany(text)) << "round " << round << ": " << start;
    }
}

} // namespace
