/*
 * Runs queued functions one at a time on Qt's global thread pool. Run appends under the mutex and
 * starts a draining task only when none is running.
 */
#include "OffGuiThread.h"

#include <QThreadPool>

#include <deque>
#include <mutex>

namespace mivo::qt {

struct OffGuiThread::Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    bool running = false;
};

OffGuiThread::OffGuiThread()
    : queue(std::make_shared<Queue>())
{
}

OffGuiThread::~OffGuiThread() = default;

void OffGuiThread::Run(std::function<void()> work)
{
    {
        std::lock_guard lock(queue->mutex);
        queue->work.push_back(std::move(work));
        if (queue->running) {
            return;
        }
        queue->running = true;
    }
    // The task holds its own share of the queue, so it keeps working after the OffGuiThread is
    // gone.
    QThreadPool::globalInstance()->start([queue = queue] {
        std::unique_lock lock(queue->mutex);
        while (!queue->work.empty()) {
            std::function<void()> next = std::move(queue->work.front());
            queue->work.pop_front();
            // The lock is released while the work runs, so Run can append, even from inside the
            // work, without deadlock.
            lock.unlock();
            next();
            next = nullptr; // what it owned goes before the next one runs
            lock.lock();
        }
        // Cleared in the same locked section as the empty check, so a Run that follows will start
        // a new task.
        queue->running = false;
    });
}

} // namespace mivo::qt
