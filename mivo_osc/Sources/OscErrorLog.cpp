/*
 * Writes escaped, rate-limited error lines about OSC input. Report counts lines in one-second
 * windows under the mutex and escapes both texts with Escaped. The count of suppressed lines is
 * appended to the first line that gets through afterwards.
 */
#include "OscErrorLog.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace mivo::osc {

OscErrorLog::OscErrorLog(std::ostream& out)
    : out_(out)
{
}

OscErrorLog& OscErrorLog::Standard()
{
    // A function-local static, built on first use and shared by every caller.
    static OscErrorLog log(std::cerr);
    return log;
}

std::string OscErrorLog::Escaped(std::string_view text)
{
    std::string out;
    // Only the first kMaxTextBytes bytes are examined: a 300-byte text gives its first 200 bytes
    // escaped, then "...".
    const std::size_t shown = std::min(text.size(), kMaxTextBytes);
    out.reserve(shown + 8);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += static_cast<char>(byte);
        } else {
            char hex[8];
            // Each escaped byte takes four characters, so hex[8] holds it with its terminator.
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    if (shown < text.size()) {
        out += "...";
    }
    return out;
}

void OscErrorLog::Report(std::string_view context, std::string_view message)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Windows are fixed, not sliding: the first report after a full second has passed starts a new
    // window and resets the count.
    if (now - windowStart_ >= std::chrono::seconds(1)) {
        windowStart_ = now;
        linesInWindow_ = 0;
    }
    // From the eleventh line in a window on, lines are only counted, not written.
    if (linesInWindow_ >= kLinesPerSecond) {
        ++leftOut_;
        return;
    }
    ++linesInWindow_;
    std::string line = Escaped(context) + ": " + Escaped(message);
    if (leftOut_ > 0) {
        line += " (" + std::to_string(leftOut_) + " more OSC errors before this one were not shown)";
        leftOut_ = 0;
    }
    // One write of the whole line, so that lines of other threads do not cut into it.
    out_ << (line + '\n') << std::flush;
}

} // namespace mivo::osc
