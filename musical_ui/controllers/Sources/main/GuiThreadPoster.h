#pragma once

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

namespace mivo::qt {

// Lets another thread post calls to an object on the object's own thread, also
// when that thread may outlive the object: once Detach has run (from the
// object's destructor), nothing more is posted, and what was posted before goes
// with the object. Shared between the object and whoever posts for it.
class GuiThreadPoster {
public:
    explicit GuiThreadPoster(QObject* target)
        : target(target)
    {
    }

    // Queues `call` for the target's thread; false when the target is gone.
    template <class Call> bool Post(Call&& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (target == nullptr) {
            return false;
        }
        return QMetaObject::invokeMethod(target, std::forward<Call>(call), Qt::QueuedConnection);
    }

    // Waits for a post in progress; none follows.
    void Detach()
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = nullptr;
    }

private:
    std::mutex mutex;
    QObject* target;
};

} // namespace mivo::qt
