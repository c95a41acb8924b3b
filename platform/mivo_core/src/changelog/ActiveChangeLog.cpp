#include "mivo_ext/ActiveChangeLog.h"

#include <kit/Exceptions.h>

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

} // namespace

void SetActiveChangeLog(std::shared_ptr<const CL::ChangeLog> changelog)
{
    std::shared_ptr<const CL::ChangeLog> previous;
    {
        std::unique_lock lock(Mutex());
        previous = std::move(Active());
        Active() = std::move(changelog);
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

ActiveChangeLogShared::~ActiveChangeLogShared() = default;

ActiveChangeLogExclusive::ActiveChangeLogExclusive()
    : lock_(Mutex())
{
}

ActiveChangeLogExclusive::~ActiveChangeLogExclusive() = default;

} // namespace mivo_ext
