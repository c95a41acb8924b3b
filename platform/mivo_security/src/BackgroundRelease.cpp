#include "BackgroundRelease.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace mivo_sec::detail {

namespace {

// Below this, freeing takes less time than handing over.
constexpr std::size_t kReleaseInBackgroundBytes = std::size_t { 1 } << 20;

class Releaser {
public:
    Releaser()
    {
        std::thread([this] { Run(); }).detach();
    }

    void Add(std::string&& bytes)
    {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(bytes));
        }
        wake.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !queue.empty(); });
            std::vector<std::string> batch;
            batch.swap(queue);
            lock.unlock();
            batch.clear();
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::string> queue;
};

// Made on first use and never destroyed: its thread runs until the process
// ends, which may come while it is freeing; the kernel takes the rest back.
Releaser& TheReleaser()
{
    static Releaser* releaser = new Releaser();
    return *releaser;
}

} // namespace

void ReleaseInBackground(std::string&& bytes) noexcept
{
    std::string owned = std::move(bytes);
    bytes.clear();
    if (owned.capacity() < kReleaseInBackgroundBytes) {
        return;
    }
    try {
        TheReleaser().Add(std::move(owned));
    } catch (...) {
        // No thread or no memory for the queue: `owned` is freed here.
    }
}

} // namespace mivo_sec::detail
