/*
 * Path helpers over plain '/' strings: joining, splitting off an extension or the base name, a
 * regular file's size with IoError sentences on failure, and whether a path resolves into a
 * folder.
 */
#include "kit/Path.h"

#include "kit/Exceptions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kit::path {

std::string Join(const std::string& a, const std::string& b)
{
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        // An empty b leaves a trailing slash: Join("a", "") is "a/".
        return a.back() == '/' ? a : a + '/';
    }
    // An absolute b stands alone: Join("a", "/b") is "/b".
    if (b.front() == '/') {
        return b;
    }
    if (a.back() == '/') {
        return a + b;
    }
    return a + '/' + b;
}

std::pair<std::string, std::string> splitext(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t firstNonDot = nameStart;
    while (firstNonDot < path.size() && path[firstNonDot] == '.') {
        ++firstNonDot;
    }
    std::size_t dot = path.find_last_of('.');
    // Dots leading the name start no extension, and a dot in a folder name counts not: ".bashrc",
    // "a/..." and "dir.x/file" stay whole, while "a.tar.gz" splits into "a.tar" and ".gz".
    if (dot == std::string::npos || dot < firstNonDot || firstNonDot >= path.size()) {
        return { path, std::string() };
    }
    return { path.substr(0, dot), path.substr(dot) };
}

std::string Basename(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::uintmax_t RegularFileSize(const std::string& path, const std::string& what)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) {
        throw IoError(what + " \"" + path + "\" cannot be read: " + error.message() + ".");
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw IoError(what + " \"" + path + "\" is not a regular file"
            + (std::filesystem::is_directory(status) ? " (it is a folder)."
                                                     : " (it is a pipe, socket or device)."));
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        throw IoError(what + " \"" + path + "\" cannot be read: " + error.message() + ".");
    }
    return size;
}

bool StaysInside(const std::string& folder, const std::string& path)
{
    std::error_code error;
    // Resolves symlinks and ".." in the parts that exist, so "show/../other" does not count as
    // inside "show".
    const auto base = std::filesystem::weakly_canonical(folder, error);
    if (error) {
        return false;
    }
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return false;
    }
    // Compared by component, so "show2" is not inside "show".
    const auto mismatch = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    // Inside when every component of base begins resolved; the folder itself counts as inside.
    return mismatch.first == base.end();
}

} // namespace kit::path
