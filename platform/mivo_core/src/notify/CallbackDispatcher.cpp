/*
 * Registers callbacks under a name for a target pointer and runs every callback of a name with a
 * payload. Each name maps to a shared list that is never edited in place. Changes build a new list
 * under the mutex and swap it in, so Notify copies the pointer under the lock and runs callbacks
 * without holding it. The removed flags, running counts and idle_ let RemoveCallbacksForTarget
 * wait until other threads have left removed callbacks.
 */
#include "mivo_core/notify/CallbackDispatcher.h"

#include <algorithm>

namespace notify {

CallbackDispatcher callbackDispatcher;

// Shared by every list that holds it, so a list still held by a running Notify keeps a removed
// entry alive.
struct CallbackDispatcher::Entry {
    void* target = nullptr;
    Callback callback;
    // Both guarded by the dispatcher's mutex.
    bool removed = false;
    // Counts calls of this entry in progress on all threads.
    int running = 0;
};

namespace {
// The entries this thread is running right now, innermost last. Reserved once per
// thread so that pushing does not allocate while playing.
std::vector<const void*>& RunningStack()
{
    thread_local std::vector<const void*> stack = [] {
        std::vector<const void*> v;
        v.reserve(64);
        return v;
    }();
    return stack;
}
} // namespace

CallbackDispatcher::CallbackDispatcher() = default;
CallbackDispatcher::~CallbackDispatcher() = default;

void CallbackDispatcher::AddCallback(void* target, std::string_view name, Callback callback)
{
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    entry->callback = std::move(callback);

    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lists_.find(name);
    // The old list is copied rather than changed, because a Notify may be walking it without the
    // lock. A callback added now is not run by that Notify.
    auto list = std::make_shared<List>();
    if (it != lists_.end()) {
        *list = *it->second;
    }
    list->push_back(std::move(entry));
    if (it != lists_.end()) {
        it->second = std::move(list);
    } else {
        lists_.emplace(std::string(name), std::move(list));
    }
}

void CallbackDispatcher::Notify(std::string_view name, void* payload)
{
    std::shared_ptr<const List> list;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = lists_.find(name);
        if (it == lists_.end()) {
            return;
        }
        list = it->second;
    }
    for (const auto& entry : *list) {
        Run(*entry, payload);
    }
}

void CallbackDispatcher::Run(Entry& entry, void* payload)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Skips an entry removed after Notify took its copy of the list.
        if (entry.removed) {
            return;
        }
        ++entry.running;
    }
    auto& stack = RunningStack();
    stack.push_back(&entry);

    // Undoes the stack push and the count even when the callback throws, and wakes a waiting
    // remover once a removed entry stops running.
    struct Finish {
        CallbackDispatcher& self;
        Entry& entry;
        std::vector<const void*>& stack;
        ~Finish()
        {
            stack.pop_back();
            std::lock_guard<std::mutex> lock(self.mutex_);
            --entry.running;
            if (entry.removed) {
                self.idle_.notify_all();
            }
        }
    } finish { *this, entry, stack };

    entry.callback(payload);
}

int CallbackDispatcher::RunningOnThisThread(const Entry& entry) const
{
    const auto& stack = RunningStack();
    return static_cast<int>(std::count(stack.begin(), stack.end(), &entry));
}

void CallbackDispatcher::RemoveCallbacksForTarget(void* target)
{
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<Entry>> removed;
    for (auto& [name, list] : lists_) {
        bool hasTarget = std::any_of(
            list->begin(), list->end(), [target](const auto& e) { return e->target == target; });
        if (!hasTarget) {
            continue;
        }
        auto kept = std::make_shared<List>();
        for (const auto& e : *list) {
            if (e->target == target) {
                e->removed = true;
                removed.push_back(e);
            } else {
                kept->push_back(e);
            }
        }
        list = std::move(kept);
    }
    // Waits until each removed entry runs only on this thread. A callback that removes its own
    // target has running 1 and one call on this thread's stack, so the wait ends at once instead
    // of never.
    idle_.wait(lock, [&] {
        return std::all_of(removed.begin(), removed.end(),
            [this](const auto& e) { return e->running <= RunningOnThisThread(*e); });
    });
}

std::size_t CallbackDispatcher::CallbackCount(std::string_view name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lists_.find(name);
    // Returns zero for a name that never had a callback. A name whose callbacks were all removed
    // keeps an empty list and also gives zero.
    return it == lists_.end() ? 0 : it->second->size();
}

} // namespace notify
