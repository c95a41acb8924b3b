#pragma once

#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include <filesystem>
#include <string>

namespace mivo {

// Which show is installed in the per-user data folder: "current_show.json" there
// names the show's folder ({"folder": "<name>"}), a single folder name inside the
// data folder. With no show installed the demo show is copied in first; an
// existing folder is never overwritten.
class InstalledShow {
public:
    static constexpr const char* kCurrentShowFileName = "current_show.json";
    // The folder name the demo show gets in the data folder.
    static constexpr const char* kDemoShowFolderName = "demo_show";
    // Held in the data folder while a show is installed there.
    static constexpr const char* kInstallLockFileName = "current_show.json.lock";

    // The installed show's folder name; empty when no show is installed. Throws
    // kit::IoError when the file cannot be read or does not name one folder name.
    static std::string ReadCurrentShowFolderName(const std::filesystem::path& dataFolder);
    // Names `folderName` as the installed show (written to a temporary file, then
    // renamed into place). Throws kit::IoError for anything but one folder name and
    // when the file cannot be written.
    static void WriteCurrentShow(const std::filesystem::path& dataFolder, const std::string& folderName);
    // Copies the show folder `source` into the data folder as the demo show's
    // folder unless that folder exists already, and names it the installed show.
    // Copies of the program doing so at the same time install it once, whole.
    // Returns the folder name. Throws kit::IoError when there is no show to copy,
    // the copy fails, or what stands at the destination holds no show.
    static std::string InstallDemoShow(
        const std::filesystem::path& dataFolder, const std::filesystem::path& source);
    // Where the demo show is taken from: $MIVO_DEMO_SHOW_DIR when set, else the one
    // the build wrote.
    static std::filesystem::path DemoShowSource();
    // The installed show's package information, installing the demo show first
    // when no show is installed. Throws kit::IoError as the steps above do, and
    // when the show's "show.json" cannot be read.
    static networking::ShowPackageInfo Locate(const std::filesystem::path& dataFolder);

    // One folder name: not empty, no separator, not "." or "..", no NUL.
    static bool IsSingleFolderName(const std::string& name);

private:
    class InstallLock;
    static std::string InstallDemoShow(const InstallLock& lock, const std::filesystem::path& dataFolder,
        const std::filesystem::path& source);
};

} // namespace mivo
