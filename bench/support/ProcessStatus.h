#pragma once

// This process's memory as the kernel counts it (/proc/self/status), in MB.

#include <cstdlib>
#include <fstream>
#include <string>

namespace mivo::bench {

// A field of /proc/self/status counted in kB ("VmRSS", "VmHWM", "RssAnon", ...);
// 0 when the field is missing.
inline double StatusMb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    const std::string key = field + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
        }
    }
    return 0.0;
}

inline double ResidentMb()
{
    return StatusMb("VmRSS");
}

} // namespace mivo::bench
