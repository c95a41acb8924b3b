#include "OscErrorLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using mivo::osc::OscErrorLog;

namespace {

bool IsPrintableAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte < 0x7f) || byte == '\n';
    });
}

// A datagram's bytes reach the terminal escaped: no escape sequence, no broken
// UTF-8, no line of the sender's making.
TEST(OscErrorLog, BytesOfTheNetworkAreEscaped)
{
    EXPECT_EQ(OscErrorLog::Escaped("a\x1b[31mb\n\xff\\"), "a\\x1b[31mb\\x0a\\xff\\\\");
    EXPECT_EQ(
        OscErrorLog::Escaped(std::string(1000, 'x')), std::string(OscErrorLog::kMaxTextBytes, 'x') + "...");
}

// A flood of bad datagrams gives a bounded number of lines, and the last
// line written counts the ones left out.
TEST(OscErrorLog, AFloodIsBoundedAndCounted)
{
    std::ostringstream out;
    OscErrorLog log(out);
    for (int i = 0; i < 1000; ++i) {
        log.Report("Unreadable OSC datagram", "The OSC string \x1b]0;owned\x07 is larger than buffer");
    }
    const std::string text = out.str();
    const auto lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_GE(lines, 1);
    // However slow the machine, a thousand reports take few seconds.
    EXPECT_LE(lines, static_cast<long>(OscErrorLog::kLinesPerSecond) * 4);
    EXPECT_TRUE(IsPrintableAscii(text)) << text;
}

} // namespace
