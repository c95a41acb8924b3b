// The handle's fades reach the player: a completion runs, the player reports
// itself faded, and cancelling ends that.

#include "InterfaceTestShow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

using namespace interface_test;
using Mode = mivo_midi::ManualTimeSource::Mode;

namespace {

// A completion and the means to wait for it (it runs on the player's thread).
struct Done {
    std::shared_ptr<std::promise<void>> promise = std::make_shared<std::promise<void>>();
    std::future<void> future = promise->get_future();
    std::function<void()> Callback()
    {
        return [p = promise] { p->set_value(); };
    }
    bool Wait() { return future.wait_for(std::chrono::seconds(10)) == std::future_status::ready; }
};

TEST(InterfaceFade, FadeOutCompletesAndCancelEndsTheFadedState)
{
    TempFolder temp;
    auto player = MakePlayer(WriteSmallShow(temp), nullptr, Mode::AutoAdvance);
    player->Play();
    Done done;
    player->Fade(done.Callback(), 0.0f);
    ASSERT_TRUE(done.Wait());
    EXPECT_TRUE(player->GetIsFaded());
    player->CancelFade();
    EXPECT_FALSE(player->GetIsFaded());
    player->Shutdown();
}

TEST(InterfaceFade, FadeToSetsTheMasterVolumeFromItsPercentage)
{
    TempFolder temp;
    auto player = MakePlayer(WriteSmallShow(temp), nullptr, Mode::AutoAdvance);
    Done done;
    player->FadeTo(done.Callback(), 0.0f, 40.0f);
    ASSERT_TRUE(done.Wait());
    EXPECT_DOUBLE_EQ(player->GetVolume(), 0.4);
    EXPECT_FALSE(player->GetIsFaded());
    player->Shutdown();
}

} // namespace
