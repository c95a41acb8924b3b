#include "kit/Path.h"

namespace kit::path {

std::string Join(const std::string& a, const std::string& b)
{
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a.back() == '/' ? a : a + '/';
    }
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

} // namespace kit::path
