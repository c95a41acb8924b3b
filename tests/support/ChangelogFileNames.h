#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace mivo_test {

// The names of the changelog files ("*.logdata") directly in a folder, sorted.
inline std::vector<std::string> ChangelogFileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".logdata") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace mivo_test
