// The timer queue of delayed OSC cues, on the machine's clock. The bounds are
// generous: what is checked is the order cues leave in and that none leaves
// before it is due, not how punctual a loaded machine is.

#include "OscCueTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using mivo::osc::OscCueTimer;
using namespace std::chrono_literals;
using Clock = OscCueTimer::Clock;

namespace {

// Which tasks ran, in order, and when.
class Runs {
public:
    OscCueTimer::Task Task(int id)
    {
        return [this, id] {
            std::lock_guard lock(mutex_);
            runs_.push_back({ id, Clock::now() });
            changed_.notify_all();
        };
    }

    // Waits up to 20 s for `count` runs in all.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return runs_.size() >= count; });
    }

    struct Run {
        int id;
        Clock::time_point at;
    };
    std::vector<Run> Taken() const
    {
        std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Run> runs_;
};

// Eight cues wait two seconds each; a ninth, scheduled after them with 50 ms,
// leaves first and long before them.
TEST(OscCueTimer, AShortDelayLeavesBeforeLongerOnesScheduledEarlier)
{
    Runs runs;
    OscCueTimer timer;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 8; ++i) {
        timer.Schedule(2000ms, runs.Task(i));
    }
    timer.Schedule(50ms, runs.Task(8));
    ASSERT_TRUE(runs.WaitFor(1));
    const Runs::Run first = runs.Taken().front();
    EXPECT_EQ(first.id, 8);
    EXPECT_GE(first.at - start, 50ms);
    EXPECT_LT(first.at - start, 1500ms);

    ASSERT_TRUE(runs.WaitFor(9));
    const std::vector<Runs::Run> all = runs.Taken();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(all[static_cast<std::size_t>(i) + 1].id, i) << "cues due together leave in their order";
        EXPECT_GE(all[static_cast<std::size_t>(i) + 1].at - start, 2000ms);
    }
}

// A thousand cues wait at once, scheduled out of order: each leaves once, never
// before its due time, and in the order of their due times.
TEST(OscCueTimer, AThousandPendingCuesLeaveInTheOrderOfTheirDueTimes)
{
    constexpr int kCues = 1000;
    Runs runs;
    OscCueTimer timer;
    // Due from 1 s on, one every millisecond, shuffled (7 is prime to 1000).
    const Clock::time_point base = Clock::now() + 1000ms;
    std::vector<Clock::time_point> due(kCues);
    for (int i = 0; i < kCues; ++i) {
        const int slot = (i * 7) % kCues;
        due[static_cast<std::size_t>(i)] = base + std::chrono::milliseconds(slot);
        timer.ScheduleAt(due[static_cast<std::size_t>(i)], runs.Task(i));
    }
    EXPECT_EQ(timer.Pending(), static_cast<std::size_t>(kCues));

    ASSERT_TRUE(runs.WaitFor(kCues));
    const std::vector<Runs::Run> all = runs.Taken();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kCues));
    std::vector<int> order(kCues);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
        [&](int a, int b) { return due[static_cast<std::size_t>(a)] < due[static_cast<std::size_t>(b)]; });
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, order[i]) << "at place " << i;
        EXPECT_GE(all[i].at, due[static_cast<std::size_t>(all[i].id)])
            << "cue " << all[i].id << " left early";
    }
    EXPECT_EQ(timer.Pending(), 0U);
}

// Cues scheduled from several threads at once, while earlier ones leave: every
// one leaves exactly once. A task that throws does not stop the ones after it.
TEST(OscCueTimer, CuesFromManyThreadsAllLeaveOnceEvenAfterOneThrows)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 50;
    Runs runs;
    OscCueTimer timer;
    timer.Schedule(0ms, [] { throw std::runtime_error("no route"); });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                timer.Schedule(std::chrono::milliseconds((i * 13 + t) % 40), runs.Task(t * kPerThread + i));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(runs.WaitFor(kThreads * kPerThread));
    std::vector<int> ids;
    for (const Runs::Run& run : runs.Taken()) {
        ids.push_back(run.id);
    }
    std::sort(ids.begin(), ids.end());
    std::vector<int> expected(kThreads * kPerThread);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ids, expected);
}

// The timer's end lets what still waits leave at its due time, not earlier.
TEST(OscCueTimer, ItsEndWaitsForTheCuesStillPending)
{
    Runs runs;
    const Clock::time_point start = Clock::now();
    {
        OscCueTimer timer;
        timer.Schedule(300ms, runs.Task(1));
        timer.Schedule(100ms, runs.Task(0));
    }
    const std::vector<Runs::Run> all = runs.Taken();
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0].id, 0);
    EXPECT_EQ(all[1].id, 1);
    EXPECT_GE(all[1].at - start, 300ms);
}

} // namespace
