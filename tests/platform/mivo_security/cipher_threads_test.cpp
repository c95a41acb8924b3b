/*
 * Stresses first use of the cipher from eight threads at once, inside RunWithWatchdog. Each thread
 * decrements a shared counter and spins until it reaches zero, so all start together. Each then
 * writes and reads back its own package five times, with a new key each round. A thread counts as
 * succeeded only when every round returns its content, and the test expects all eight.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "PackageFixture.h"
#include "Watchdog.h"
#include "mivo_security/ScorePackage.h"
#include "mivo_security/TwoFishCipherStream.h"

using namespace mivo_sec_test;

namespace {

// Threads that use the cipher for the first time together must each find
// libgcrypt initialised once and working.
TEST(CipherThreads, FirstUseFromManyThreadsAtOnce)
{
    mivo::test::RunWithWatchdog([] {
        TempFolder folder;
        constexpr int kThreads = 8;
        std::atomic<int> waiting { kThreads };
        std::atomic<int> succeeded { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop variable changes while threads are still
            // starting.
            threads.emplace_back([&, t] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                    std::this_thread::yield();
                }
                std::string path = folder.File("song" + std::to_string(t) + ".score");
                auto plain = SomeBytes(10000 + static_cast<std::size_t>(t), static_cast<unsigned>(t));
                for (int round = 0; round < 5; ++round) {
                    auto key = mivo_sec::GenerateKey();
                    mivo_sec::WriteScorePackage(path, plain, key);
                    mivo_sec::TwoFishCipherStream cipher(path, key, {});
                    if (!cipher.IsValid() || Drain(cipher) != plain) {
                        // Returning early leaves this thread out of succeeded, so the final count
                        // check fails.
                        return;
                    }
                }
                succeeded.fetch_add(1);
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(succeeded.load(), kThreads);
    });
}

} // namespace
