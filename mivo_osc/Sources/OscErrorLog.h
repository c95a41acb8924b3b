#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace mivo::osc {

// Where what went wrong with received OSC goes: one line each on a stream
// (standard error). A datagram's bytes are anyone's on the network, so the
// text is made safe for a terminal (every byte outside printable ASCII written
// as \xNN, long texts cut), and a flood of bad datagrams cannot flood the
// stream: at most kLinesPerSecond lines a second, with the count of those left
// out said in the next line written. Thread-safe.
class OscErrorLog {
public:
    static constexpr std::size_t kLinesPerSecond = 10;
    static constexpr std::size_t kMaxTextBytes = 200;

    explicit OscErrorLog(std::ostream& out);

    void Report(std::string_view context, std::string_view message);

    // The log on standard error that the OSC server and processor use.
    static OscErrorLog& Standard();

    // `text` with every byte outside printable ASCII as \xNN and a backslash
    // doubled, cut after kMaxTextBytes bytes of it ("..." marks the cut).
    static std::string Escaped(std::string_view text);

private:
    std::ostream& out_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point windowStart_ {};
    std::size_t linesInWindow_ = 0;
    std::size_t leftOut_ = 0;
};

} // namespace mivo::osc
