/*
 * Sends library errors to a caller's callback, falling back to one prefixed line on standard
 * error. It also remembers which keys have already been reported, so repeated failures are said
 * once.
 */
#include "Diagnostics.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace mivo_midi::detail {

void Report(const ErrorReport& report, const char* what, const char* detail)
{
    if (report) {
        report(what, detail);
        return;
    }
    // Without a callback the parts join as "what: detail", or just what when detail is null.
    ReportError(detail ? std::string(what) + ": " + detail : std::string(what));
}

void Report(const std::function<void(const std::string&)>& report, const std::string& text)
{
    if (!report) {
        ReportError(text);
        return;
    }
    // Unlike the overload above, this one catches a listener that throws.
    try {
        report(text);
    } catch (...) {
        ReportError(text); // the listener failed: the line is not lost
    }
}

void ReportError(const std::string& line)
{
    std::fprintf(stderr, "mivo_midi: %s\n", line.c_str());
    std::fflush(stderr);
}

bool FirstTime(const std::string& key)
{
    static std::mutex mutex;
    // Grows by one entry per distinct key and is never cleared. Under the mutex, concurrent first
    // calls for one key return true only once.
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    return said.insert(key).second;
}

} // namespace mivo_midi::detail
