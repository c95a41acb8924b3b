/*
 * Keeps the show directory in one global object whose getter and setter lock a mutex, and offers
 * MakeDirectoryIfNeeded to ensure that a folder exists.
 */
#include "mivo_core/Directories.h"

#include <filesystem>
#include <system_error>

Directories directories;

std::string Directories::GetShowDirectory() const
{
    // Returns a copy taken under the lock, so the caller keeps a stable value even if another
    // thread sets a new one.
    std::lock_guard<std::mutex> lock(mutex_);
    return showDirectory_;
}

void Directories::SetShowDirectory(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    showDirectory_ = folder;
}

namespace mivo {

void MakeDirectoryIfNeeded(const std::string& path)
{
    std::filesystem::path p(path);
    if (std::filesystem::is_directory(p)) {
        return;
    }
    // A file that is not a directory already sits at the path, and it is reported with
    // not_a_directory.
    if (std::filesystem::exists(p)) {
        throw std::filesystem::filesystem_error(
            "create_directories", p, std::make_error_code(std::errc::not_a_directory));
    }
    std::filesystem::create_directories(p);
}

} // namespace mivo
