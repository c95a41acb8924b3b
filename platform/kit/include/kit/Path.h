#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace kit::path {

// Joins path texts with one '/' between them; an absolute later part replaces
// what came before, as the standard library's path does.
std::string Join(const std::string& a, const std::string& b);

template <typename... Rest> std::string Join(const std::string& a, const std::string& b, const Rest&... rest)
{
    return Join(Join(a, b), rest...);
}

// Splits "dir/name.ext" into ("dir/name", ".ext"). Leading dots of the last
// component do not start an extension (".hidden" has none), and a dot in a
// folder name is never one.
std::pair<std::string, std::string> splitext(const std::string& path);

// The last component of a path text ("a/b/c.txt" -> "c.txt").
std::string Basename(const std::string& path);

// The size of the file at `path`, links followed. Throws kit::IoError naming the
// file as `what` ("The show file") when it is missing or unreadable, or is not a
// regular file (a FIFO or device would block or never end, a folder holds no
// content).
std::uintmax_t RegularFileSize(const std::string& path, const std::string& what);

// Whether `path`, with every link resolved, lies inside `folder` (also
// resolved). A path that does not exist is judged by what exists of it.
bool StaysInside(const std::string& folder, const std::string& path);

} // namespace kit::path
