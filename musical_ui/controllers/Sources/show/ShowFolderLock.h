#pragma once

#include "StaleLockFile.h"

#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class QLockFile;

namespace kit {
class LockHeartbeat;
}

namespace mivo {

// One copy of the program at a time works on a show: two copies would each
// save their own changelog versions and mixer settings over the other's.
//
// The claim is a lock file beside the show folder ("<folder>.lock" in the data
// folder), so a copy that is refused writes nothing into the show. The lock of
// a copy that has died (killed, crashed) is taken over: its process is gone, and
// the system lock it held went with it. Where the file system gives no locks,
// the lock file alone tells: the lock of a copy of this machine that is gone
// (no process of its id, or one of another program) is taken over, one that
// does not read whole once it is old, and one of a copy of another machine
// that has not refreshed it for several times the time between its refreshes
// (StaleLockFile.h). A copy keeps its lock fresh while it holds it.
class ShowFolderLock {
public:
    // Claims the show folder for this process until destruction. Throws
    // ShowOpenElsewhereError when another running copy holds it. Where no lock
    // can be made at all (a data folder on read-only media) the show opens
    // unclaimed, which WhyUnclaimed says for the window (and a line on standard
    // error): a show that only plays there must still open.
    ShowFolderLock(
        const std::filesystem::path& showFolder, const QString& showName, const QString& programName);
    ~ShowFolderLock();
    ShowFolderLock(const ShowFolderLock&) = delete;
    ShowFolderLock& operator=(const ShowFolderLock&) = delete;

    const std::filesystem::path& GetShowFolder() const { return showFolder; }
    // Empty when the show is claimed; else the user's sentences on why it is
    // not and what that means.
    const std::string& WhyUnclaimed() const { return whyUnclaimed; }
    // The same for the last claim this process tried: empty when it was made.
    // A start that fails after the claim could not be made says both.
    static std::string WhyLastUnclaimed();
    // Whether this is the claim on `folder`, however its path is spelled.
    bool Claims(const std::filesystem::path& folder) const;
    // The lock file of a show folder.
    static std::filesystem::path LockFileOf(const std::filesystem::path& showFolder);

private:
    // Where the file system gives locks, a copy holds one on its lock file from
    // before it writes a byte there, and Qt takes over a lock file that does not
    // read once it is this old (ms) and nobody holds it.
    static constexpr int kUnreadableLockAgeMs = 1000;
    // Where it gives none, only its age tells a lock file in the making from one
    // a crash left unreadable: Qt's own stale time.
    static constexpr std::chrono::seconds kUnlockedUnreadableLockAge { 30 };
    // How often a copy refreshes its lock, and how long the lock of a copy of
    // another machine may go without before it counts as left: ten refreshes
    // missed, well beyond how long a network file system may show a file's
    // time from its cache (a minute), and beyond a file server that is slow to
    // answer now and then.
    static constexpr std::chrono::seconds kRefreshInterval { 30 };
    static constexpr std::chrono::minutes kUnrefreshedLockAge { 5 };

    std::filesystem::path showFolder;
    std::unique_ptr<QLockFile> lockFile;
    // Keeps the lock fresh while it is held.
    std::unique_ptr<kit::LockHeartbeat> heartbeat;
    std::string whyUnclaimed;
};

// The show is open in another copy of the program; what() is the user's text.
class ShowOpenElsewhereError : public std::runtime_error {
public:
    static constexpr const char* kTitle = "Show Already Open";

    // `anotherMachine`: the copy holding it runs on another machine (where
    // none, another window of this one).
    ShowOpenElsewhereError(const QString& showName, const QString& programName,
        const std::optional<CopyOfAnotherMachine>& anotherMachine = std::nullopt,
        const QString& lockFile = QString());
};

} // namespace mivo
