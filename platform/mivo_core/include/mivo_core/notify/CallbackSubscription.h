#pragma once

#include <string_view>
#include <utility>

#include "mivo_core/notify/CallbackDispatcher.h"

namespace notify {

// Owns the callbacks one target adds to a dispatcher: they are removed when the
// subscription goes, whichever way its owner ends, a constructor that throws
// after subscribing included. Declare it after everything its callbacks use, so
// it goes first.
class CallbackSubscription {
public:
    CallbackSubscription(CallbackDispatcher& dispatcher, void* target)
        : dispatcher_(dispatcher)
        , target_(target)
    {
    }
    ~CallbackSubscription() { Clear(); }
    CallbackSubscription(const CallbackSubscription&) = delete;
    CallbackSubscription& operator=(const CallbackSubscription&) = delete;

    void Add(std::string_view name, CallbackDispatcher::Callback callback)
    {
        dispatcher_.AddCallback(target_, name, std::move(callback));
    }

    // Removes the target's callbacks; waits for one running on another thread.
    void Clear() { dispatcher_.RemoveCallbacksForTarget(target_); }

private:
    CallbackDispatcher& dispatcher_;
    void* target_;
};

} // namespace notify
