#pragma once

#include <mivo_core/CL/ChangeLog.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace mivo_ext {

// The changelog the player plays, process wide, behind one reader/writer lock.
// Readers on any thread (the output thread moving into the next song) hold an
// ActiveChangeLogShared while they read; CL::Editor takes the lock exclusively
// for each change, and so does SetActiveChangeLog.
//
// Lock order: take it after the player's own locks and hold no other lock of the
// changelog model while waiting for it. Never hold a reader while calling the
// editor on the same thread.

// Makes `changelog` the active one (empty: none). Waits for current readers.
void SetActiveChangeLog(std::shared_ptr<const CL::ChangeLog> changelog);

// Moves on whenever the active changelog is replaced or a writer lets go of it:
// what was read under one value is still what the changelog says while the
// value stays. Never waits.
std::uint64_t ActiveChangeLogGeneration();

// Reader access for the lifetime of the object.
class ActiveChangeLogShared {
public:
    // Throws kit::RuntimeError when no changelog is active (the lock is released).
    ActiveChangeLogShared();
    // Only if the lock is free at once and a changelog is active (OwnsLock).
    explicit ActiveChangeLogShared(std::try_to_lock_t);
    ~ActiveChangeLogShared();
    ActiveChangeLogShared(const ActiveChangeLogShared&) = delete;
    ActiveChangeLogShared& operator=(const ActiveChangeLogShared&) = delete;

    const CL::ChangeLog& Get() const { return *changelog_; }
    bool OwnsLock() const { return changelog_ != nullptr; }

private:
    std::shared_lock<std::shared_mutex> lock_;
    std::shared_ptr<const CL::ChangeLog> changelog_;
};

// Writer access for the lifetime of the object (held by the editor while it
// changes any changelog).
class ActiveChangeLogExclusive {
public:
    ActiveChangeLogExclusive();
    ~ActiveChangeLogExclusive();
    ActiveChangeLogExclusive(const ActiveChangeLogExclusive&) = delete;
    ActiveChangeLogExclusive& operator=(const ActiveChangeLogExclusive&) = delete;

private:
    std::unique_lock<std::shared_mutex> lock_;
};

} // namespace mivo_ext
