#include "mivo_core/mivo_ext/ActiveChangeLog.h"

#include <kit/Exceptions.h>

#include <atomic>

namespace mivo_ext {

namespace {

std::shared_mutex& Mutex()
{
    static std::shared_mutex mutex;
    return mutex;
}

// Guarded by Mutex().
std::shared_ptr<const CL::ChangeLog>& Active()
{
    static std::shared_ptr<const CL::ChangeLog> active;
    return active;
}

std::atomic<std::uint64_t>& Generation()
{
    static std::atomic<std::uint64_t> generation { 0 };
    return generation;
}

} // namespace

std::uint64_t ActiveChangeLogGeneration()
{
    return Generation().load(std::memory_order_acquire);
}

void SetActiveChangeLog(std::shared_ptr<const CL::ChangeLog> changelog)
{
    std::shared_ptr<const CL::ChangeLog> previous;
    {
        std::unique_lock lock(Mutex());
        previous = std::move(Active());
        Active() = std::move(changelog);
        Generation().fetch_add(1, std::memory_order_acq_rel);
    }
    // The previous changelog, if this was its last owner, goes outside the lock.
}

ActiveChangeLogShared::ActiveChangeLogShared()
    : lock_(Mutex())
    , changelog_(Active())
{
    if (!changelog_) {
        throw kit::RuntimeError("No changelog is loaded.");
    }
}

ActiveChangeLogShared::ActiveChangeLogShared(std::try_to_lock_t)
    : lock_(Mutex(), std::try_to_lock)
{
    if (lock_.owns_lock()) {
        changelog_ = Active();
    }
}

ActiveChangeLogShared::~ActiveChangeLogShared() = default;

ActiveChangeLogExclusive::ActiveChangeLogExclusive()
    : lock_(Mutex())
{
}

ActiveChangeLogExclusive::~ActiveChangeLogExclusive()
{
    // Still under the lock: a reader never sees the change with the old value.
    Generation().fetch_add(1, std::memory_order_acq_rel);
}

} // namespace mivo_ext
