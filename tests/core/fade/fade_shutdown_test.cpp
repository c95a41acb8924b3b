#include "FadeRig.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace fade_test;
using midi_player_test::PlayerRig;

namespace {

TEST(FadeShutdown, DuringAFadeNoCompletionRunsAfterwards)
{
    mivo::test::RunWithWatchdog([] {
        auto done = std::make_shared<std::atomic<int>>(0);
        {
            PlayerRig rig;
            PlayFor(rig, 0.5);
            rig.player->Fade([done] { ++*done; }, 2.0f);
            Step(rig, 1.0);
            rig.player->Shutdown();
            EXPECT_FALSE(rig.player->GetIsFaded());
            // A fade asked for after the end does nothing.
            rig.player->Fade([done] { ++*done; }, 0.0f);
        }
        EXPECT_EQ(done->load(), 0);
    });
}

// A completion that drives the transport (a fade that ends in a stop) while the
// player shuts down: Shutdown waits for it without holding what it needs.
TEST(FadeShutdown, RacingACompletionThatStopsThePlayerNeitherHangsNorOutlivesIt)
{
    mivo::test::RunWithWatchdog([] {
        for (int round = 0; round < 20; ++round) {
            PlayerRig rig;
            PlayFor(rig, 0.2);
            auto* player = rig.player.get();
            auto finished = std::make_shared<std::atomic<bool>>(false);
            player->Fade(
                [player, finished] {
                    player->Stop();
                    finished->store(true);
                },
                0.0f);
            rig.player->Shutdown();
            // Shutdown returned: a completion either never started or has ended.
            const bool ranToEnd = finished->load();
            rig.player.reset();
            EXPECT_EQ(finished->load(), ranToEnd);
        }
    });
}

} // namespace
