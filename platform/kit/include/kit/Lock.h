#pragma once

#include <mutex>

namespace kit {

// A lock handed down to code that must release and retake a lock its caller holds
// (a jump handed from the clock advance to the show control, for example).
class LockInterface {
public:
    virtual ~LockInterface() = default;
    virtual void lock() const = 0;
    virtual void unlock() const = 0;
    virtual bool try_lock() const = 0;
};

// Refers to a lock object owned by the caller, usually a std::unique_lock on its
// stack, and forwards to it. Failures are those of the lock itself
// (std::system_error when there is no mutex or the state does not allow it).
template <typename LockType> class LockReference : public LockInterface {
public:
    explicit LockReference(LockType& lock)
        : lock_(lock)
    {
    }
    void lock() const override { lock_.lock(); }
    void unlock() const override { lock_.unlock(); }
    bool try_lock() const override { return lock_.try_lock(); }

private:
    LockType& lock_;
};

} // namespace kit
