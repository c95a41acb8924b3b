#include "mivo_paths/UserDataBasePath.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace mivo::paths {

namespace {
std::filesystem::path HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return std::filesystem::temp_directory_path();
}
} // namespace

std::filesystem::path UserDataBasePath()
{
    // The XDG rules say a relative value is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg);
    }
    return HomeDirectory() / ".local" / "share";
}

} // namespace mivo::paths
