#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace kit {

// A process keeps a lock file it holds fresh: another machine cannot see its
// process, and tells a holder that runs from one that has stopped (its machine
// crashed, was switched off or cut off from the network) only by the lock
// file's time of last change. Every `interval` that time is set to now, on a
// thread of its own: a network file system may take long to answer, or never,
// and the caller (a GUI thread) never waits for it. A refresh that fails is
// tried again at the next one, and said on standard error once; a lock file
// that is no longer this holder's (removed, or another in its place) is left
// alone.
class LockHeartbeat {
public:
    // Starts refreshing the lock file at `lockFile`, which this process holds.
    LockHeartbeat(const std::filesystem::path& lockFile, std::chrono::milliseconds interval);
    // Stops refreshing. A refresh the file system holds up is not waited for:
    // it ends by itself, and none follows.
    ~LockHeartbeat();
    LockHeartbeat(const LockHeartbeat&) = delete;
    LockHeartbeat& operator=(const LockHeartbeat&) = delete;

    // What the refreshing thread shares with it (LockHeartbeat.cpp).
    struct State;

private:
    static void Run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state;
    std::thread thread;
};

} // namespace kit
