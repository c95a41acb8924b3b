#include "Diagnostics.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace mivo_midi::detail {

void ReportError(const std::string& line)
{
    std::fprintf(stderr, "mivo_midi: %s\n", line.c_str());
    std::fflush(stderr);
}

void ReportOnce(const std::string& key, const std::string& line)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        std::lock_guard lock(mutex);
        if (!said.insert(key).second) {
            return;
        }
    }
    ReportError(line);
}

} // namespace mivo_midi::detail
