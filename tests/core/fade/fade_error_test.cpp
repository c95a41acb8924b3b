// A fade's completion that fails reaches the player's error callback; without
// one, standard error keeps it.
#include "FadeRig.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace fade_test;
using midi_player_test::PlayerRig;
using namespace std::chrono_literals;

namespace {

// Throws so the player's handling of a failing completion can be seen; both tests look for this
// message after the player's prefix.
void FailingCompletion()
{
    throw std::runtime_error("the next song is missing");
}

TEST(FadeEndFailing, ReachesThePlayersErrorCallbackAndNotStandardError)
{
    mivo::test::RunWithWatchdog([] {
        PlayerRig rig;
        std::mutex mutex;
        std::condition_variable said;
        std::vector<std::string> errors;
        // The callback may come from another thread, so the list is filled under the mutex and the
        // waiting test is woken through the condition variable.
        rig.player->SetErrorCallback([&](const std::string& text) {
            std::lock_guard lock(mutex);
            errors.push_back(text);
            said.notify_all();
        });
        PlayFor(rig, 0.25);
        // Capturing starts after PlayFor, so only output from the fade is checked; a length of 0
        // makes the fade end at once.
        testing::internal::CaptureStderr();
        rig.player->Fade(&FailingCompletion, 0.0f);
        std::unique_lock lock(mutex);
        ASSERT_TRUE(said.wait_for(lock, 10s, [&] { return !errors.empty(); }));
        EXPECT_EQ(errors, std::vector<std::string> { "the end of a fade failed: the next song is missing" });
        lock.unlock();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    });
}

TEST(FadeEndFailing, WithoutCallbackGoesToStandardError)
{
    mivo::test::RunWithWatchdog([] {
        PlayerRig rig;
        rig.player->SetErrorCallback(nullptr);
        PlayFor(rig, 0.25);
        Completions after;
        testing::internal::CaptureStderr();
        rig.player->Fade(&FailingCompletion, 0.0f);
        // Polls for up to about ten seconds (10000 × 1 ms) until the failed fade has left the
        // player faded.
        for (int i = 0; i < 10000 && !rig.player->GetIsFaded(); ++i) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(rig.player->GetIsFaded());
        // The fade thread runs completions in turn: the next one runs after the failed one.
        rig.player->Fade(after.Callback(), 0.0f);
        // Completions run in turn, so once this one has run the failure before it has been written
        // and the captured text is complete.
        ASSERT_TRUE(after.WaitFor(1));
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_NE(text.find("the end of a fade failed: the next song is missing"), std::string::npos) << text;
    });
}

} // namespace
