// A lock file kept fresh while it is held, also where the file server fails a
// refresh or does not answer (the faults of file_system/FileSystemFaults.cpp,
// preloaded into this program where it can be).
#include "FileSystemFaults.h"

#include <gtest/gtest.h>

#include <kit/LockHeartbeat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kInterval = 10ms;

class LockHeartbeatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
            / ("mivo_lock_heartbeat_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        lock = folder / "show.lock";
    }
    void TearDown() override
    {
        if (fs_faults::Loaded()) {
            fs_faults::FailTimes(0);
        }
        fs::remove_all(folder);
    }

    // The lock file with `lines`, last changed an hour ago.
    void Make(const std::string& lines)
    {
        std::ofstream(lock, std::ios::binary | std::ios::trunc) << lines;
        fs::last_write_time(lock, fs::file_time_type::clock::now() - 1h);
    }
    bool Fresh() const { return fs::last_write_time(lock) > fs::file_time_type::clock::now() - 1min; }

    fs::path folder;
    fs::path lock;
};

bool Within(std::chrono::milliseconds bound, const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// While it is held, its time of last change is set to now again and again;
// once let go, no more.
TEST_F(LockHeartbeatTest, KeepsTheLockFreshWhileItIsHeld)
{
    Make("1\nours\n");
    {
        const kit::LockHeartbeat heartbeat(lock, kInterval);
        ASSERT_TRUE(Within(10s, [this] { return Fresh(); }));
        fs::last_write_time(lock, fs::file_time_type::clock::now() - 1h);
        ASSERT_TRUE(Within(10s, [this] { return Fresh(); }));
    }
    fs::last_write_time(lock, fs::file_time_type::clock::now() - 1h);
    std::this_thread::sleep_for(10 * kInterval);
    EXPECT_FALSE(Fresh());
}

// A lock file another holder put in its place (maybe with the inode number
// ours had) is left alone.
TEST_F(LockHeartbeatTest, LeavesALockFilePutInItsPlaceAlone)
{
    Make("1\nours\n");
    const kit::LockHeartbeat heartbeat(lock, kInterval);
    ASSERT_TRUE(Within(10s, [this] { return Fresh(); }));
    fs::remove(lock);
    Make("2\ntheirs\n");
    std::this_thread::sleep_for(10 * kInterval);
    EXPECT_FALSE(Fresh());
}

// A file server that fails the refreshes: they go on, and once it works again
// the lock is fresh again.
TEST_F(LockHeartbeatTest, GoesOnWhenTheFileServerFailsARefresh)
{
    if (!fs_faults::Loaded()) {
        GTEST_SKIP() << "the file system fault library is not preloaded (LD_PRELOAD)";
    }
    Make("1\nours\n");
    fs_faults::FailTimes(EIO);
    const kit::LockHeartbeat heartbeat(lock, kInterval);
    std::this_thread::sleep_for(10 * kInterval);
    EXPECT_FALSE(Fresh());
    fs_faults::FailTimes(0);
    EXPECT_TRUE(Within(10s, [this] { return Fresh(); }));
}

// A file server that does not answer a refresh: the lock is let go without
// waiting for it (the window closes).
TEST_F(LockHeartbeatTest, IsLetGoWithoutWaitingForAFileServerThatDoesNotAnswer)
{
    if (!fs_faults::Loaded()) {
        GTEST_SKIP() << "the file system fault library is not preloaded (LD_PRELOAD)";
    }
    Make("1\nours\n");
    fs_faults::FailTimes(fs_faults::kHoldTimes);
    auto heartbeat = std::make_unique<kit::LockHeartbeat>(lock, kInterval);
    ASSERT_TRUE(Within(10s, [] { return fs_faults::TimesHeld() > 0; }));
    // Were the lock let go only once the refresh ended, it would wait for
    // this: the server answering ten seconds later.
    std::atomic<bool> answeredLate = false;
    std::thread server([&answeredLate] {
        answeredLate = !Within(10s, [] { return fs_faults::TimesHeld() == 0; });
        fs_faults::FailTimes(0);
    });
    heartbeat.reset();
    const bool letGoWhileHeld = fs_faults::TimesHeld() > 0;
    fs_faults::FailTimes(0);
    server.join();
    EXPECT_TRUE(letGoWhileHeld);
    EXPECT_FALSE(answeredLate);
}

} // namespace
