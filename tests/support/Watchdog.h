#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <utility>

namespace mivo::test {

// Runs the body on its own thread and ends the test program when it has not
// finished in time: a deadlock then fails the test instead of hanging CI.
template <typename Body>
void RunWithWatchdog(Body&& body, std::chrono::seconds limit = std::chrono::seconds(60))
{
    std::packaged_task<void()> task(std::forward<Body>(body));
    auto done = task.get_future();
    std::thread worker(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "watchdog: the test did not finish within %lld s (deadlock?)\n",
            static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(3);
    }
    worker.join();
    done.get(); // rethrows a failure of the body
}

} // namespace mivo::test
