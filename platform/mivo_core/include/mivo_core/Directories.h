#pragma once

#include <mutex>
#include <string>

// The folder of the loaded show, process wide. The player sets it when it loads a
// show; readers on any thread get a copy.
class Directories {
public:
    std::string GetShowDirectory() const;
    void SetShowDirectory(const std::string& folder);

private:
    mutable std::mutex mutex_;
    std::string showDirectory_;
};

extern Directories directories;

namespace mivo {

// Creates the folder and its missing parents. Throws std::filesystem::filesystem_error
// when it cannot be created or a file stands in its place.
void MakeDirectoryIfNeeded(const std::string& path);

} // namespace mivo
