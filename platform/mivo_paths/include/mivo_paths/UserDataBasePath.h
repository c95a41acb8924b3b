#pragma once

#include <filesystem>

namespace mivo::paths {

// The per-user root folder of all products' data: $XDG_DATA_HOME when it is an
// absolute path, else ~/.local/share. Needs no Qt: start-up calls it before the
// application object exists. The folder may not exist yet.
std::filesystem::path UserDataBasePath();

} // namespace mivo::paths
