#pragma once

// A disk that is nearly full: a tmpfs of a few hundred kilobytes mounted on a
// fresh folder for as long as the object lives, which may be made read-only.
// Mounting needs root (and a machine that lets root mount: not every container
// does); where it cannot be had, Mounted() says so and the test skips itself.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

namespace mivo::test {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes)
    {
        char name[] = "/tmp/mivo_small_disk_XXXXXX";
        if (::mkdtemp(name) == nullptr) {
            why = std::string("no folder to mount on: ") + std::strerror(errno);
            return;
        }
        folder = name;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::geteuid() != 0) {
            why = "mounting a small tmpfs needs root";
        } else if (::mount("mivo_small_disk", name, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why = std::string("a tmpfs could not be mounted: ") + std::strerror(errno);
        } else {
            mounted = true;
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk()
    {
        if (mounted) {
            ::umount2(folder.c_str(), MNT_DETACH);
        }
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }

    bool Mounted() const { return mounted; }
    // Mounts it again read-only (media a user may start from): every write
    // fails with EROFS, root's too. False where that failed.
    bool MakeReadOnly()
    {
        return mounted
            && ::mount("mivo_small_disk", folder.c_str(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
            == 0;
    }
    // Why it could not be mounted.
    const std::string& Why() const { return why; }
    const std::filesystem::path& Folder() const { return folder; }

private:
    std::filesystem::path folder;
    bool mounted = false;
    std::string why;
};

} // namespace mivo::test
