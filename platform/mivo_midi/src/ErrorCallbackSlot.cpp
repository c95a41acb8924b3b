/*
 * Holds one replaceable error callback behind a mutex and delivers reports to it, or to standard
 * error under the slot's label when none is set or it throws.
 */
#include <mivo_midi/ErrorCallbackSlot.h>

#include <cstdio>

namespace mivo_midi {

void ErrorCallbackSlot::Set(Callback callback)
{
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

bool ErrorCallbackSlot::IsSet() const
{
    std::lock_guard lock(mutex_);
    return static_cast<bool>(callback_);
}

void ErrorCallbackSlot::Report(const std::string& text) const
{
    // The callback is copied under the lock and called outside it, so the listener runs with
    // mutex_ released and Set may replace it meanwhile.
    Callback callback;
    {
        std::lock_guard lock(mutex_);
        callback = callback_;
    }
    if (callback) {
        try {
            callback(text);
            return;
        } catch (...) {
            // The listener failed: the line is not lost.
        }
    }
    std::fprintf(stderr, "%s: %s\n", label_.c_str(), text.c_str());
    std::fflush(stderr);
}

} // namespace mivo_midi
