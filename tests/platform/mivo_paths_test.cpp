/*
 * Tests three pieces of platform path handling: the user data base folder built from XDG_DATA_HOME
 * or HOME, the helper that creates a folder with its parents, and the global directories object
 * that holds the show folder. The first test changes the process environment with setenv and
 * leaves HOME set afterwards, so later tests in the same process see that value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mivo_core/Directories.h"
#include "mivo_paths/UserDataBasePath.h"

namespace {

TEST(UserDataBasePath, FollowsXdgDataHomeWhenAbsolute)
{
    // An absolute XDG_DATA_HOME is returned unchanged as the base path.
    setenv("XDG_DATA_HOME", "/tmp/mivo-xdg-test", 1);
    EXPECT_EQ(mivo::paths::UserDataBasePath(), std::filesystem::path("/tmp/mivo-xdg-test"));

    // A relative value is invalid under the XDG rules and falls back to the home folder.
    setenv("XDG_DATA_HOME", "relative/path", 1);
    setenv("HOME", "/tmp/mivo-home", 1);
    EXPECT_EQ(mivo::paths::UserDataBasePath(), std::filesystem::path("/tmp/mivo-home/.local/share"));

    // With the variable unset, the result is again HOME plus .local/share, so an unset value and a
    // relative one end the same way.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(mivo::paths::UserDataBasePath(), std::filesystem::path("/tmp/mivo-home/.local/share"));
    EXPECT_TRUE(mivo::paths::UserDataBasePath().is_absolute());
}

TEST(MakeDirectoryIfNeeded, CreatesParentsAndRefusesAFile)
{
    auto base = std::filesystem::temp_directory_path() / "mivo-mkdir-test";
    // Removing anything left over first means the test always starts from an absent folder, even
    // after an earlier run aborted midway.
    std::filesystem::remove_all(base);
    mivo::MakeDirectoryIfNeeded((base / "a" / "b").string());
    EXPECT_TRUE(std::filesystem::is_directory(base / "a" / "b"));
    mivo::MakeDirectoryIfNeeded((base / "a" / "b").string()); // exists: nothing happens

    std::filesystem::path file = base / "file";
    {
        std::ofstream(file.string()) << "x";
    }
    // A regular file at the path is not taken as an existing folder; the call throws
    // filesystem_error instead.
    EXPECT_THROW(mivo::MakeDirectoryIfNeeded(file.string()), std::filesystem::filesystem_error);
    std::filesystem::remove_all(base);
}

TEST(Directories, HoldsTheShowFolder)
{
    directories.SetShowDirectory("/shows/demo");
    EXPECT_EQ(directories.GetShowDirectory(), "/shows/demo");
}

} // namespace
