#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace mivo_midi {

// An object's error callback (as RtMidi's): set from one thread, called from
// whichever thread meets an error. Without a callback, or where it throws, the
// error goes to standard error as one line "<label>: <text>".
class ErrorCallbackSlot {
public:
    using Callback = std::function<void(const std::string& text)>;

    explicit ErrorCallbackSlot(std::string label)
        : label_(std::move(label))
    {
    }

    void Set(Callback callback);
    bool IsSet() const;
    // Calls the callback outside the slot's lock: it may take locks of its own.
    void Report(const std::string& text) const;

private:
    const std::string label_;
    mutable std::mutex mutex_;
    Callback callback_;
};

} // namespace mivo_midi
