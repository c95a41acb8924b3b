#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "mivo_core/notify/Names.h"

namespace notify {

// Named messages delivered synchronously: Notify runs every callback registered
// under the name on the caller's thread before it returns, so a payload may live
// on the caller's stack.
//
// Guarantees the player layer relies on:
// - No lock of the dispatcher is held while a callback runs: callers notify while
//   holding their own locks, and a callback may take other locks.
// - A callback may call Notify, AddCallback and RemoveCallbacksForTarget.
// - RemoveCallbacksForTarget does not return while a callback of that target runs
//   on another thread, and no callback of the target starts afterwards; a
//   subscriber can therefore remove itself in its destructor. Removing from within
//   the target's own callback does not wait for that callback.
// - Notify takes no allocation: it reads an immutable snapshot of the list, which
//   AddCallback and RemoveCallbacksForTarget replace.
class CallbackDispatcher {
public:
    using Callback = std::function<void(void*)>;

    CallbackDispatcher();
    ~CallbackDispatcher();
    CallbackDispatcher(const CallbackDispatcher&) = delete;
    CallbackDispatcher& operator=(const CallbackDispatcher&) = delete;

    void AddCallback(void* target, std::string_view name, Callback callback);
    void Notify(std::string_view name, void* payload);
    void RemoveCallbacksForTarget(void* target);

    // Number of callbacks registered under the name.
    std::size_t CallbackCount(std::string_view name) const;

private:
    struct Entry;
    using List = std::vector<std::shared_ptr<Entry>>;

    void Run(Entry& entry, void* payload);
    int RunningOnThisThread(const Entry& entry) const;

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::map<std::string, std::shared_ptr<const List>, std::less<>> lists_;
};

extern CallbackDispatcher callbackDispatcher;

} // namespace notify
