// Another thread holds the player's lock, the show control's lock and the
// changelog's exclusive lock while the player plays: the output's preparing
// thread may stall on them, its look-ahead rides the stall out and the sending
// thread sends every event at its time. Time is stepped (half a millisecond at
// a time) and only the sending thread is waited for while a lock is held, so the
// stall is as long as the hold whatever the machine's load.

#include "SteppedPlayerRig.h"

#include <SongFixture.h>

#include <mivo_core/mivo_ext/ActiveChangeLog.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace midi_player_test;
using mivo_midi::RecordedEvent;
using namespace std::chrono_literals;

namespace {

using Wait = SteppedPlayerRig::Wait;

// Runs `hold` on another thread (it takes a lock and keeps it while it runs)
// for `length` of the rig's time; then lets the engine catch up.
void HoldFor(SteppedPlayerRig& rig, std::chrono::milliseconds length,
    const std::function<void(std::function<void()>)>& hold)
{
    std::promise<void> taken;
    std::promise<void> release;
    std::thread holder([&] {
        hold([&] {
            taken.set_value();
            release.get_future().wait();
        });
    });
    taken.get_future().wait();
    rig.Run(length, Wait::Made);
    release.set_value();
    holder.join();
    rig.Run(250ms);
}

std::chrono::nanoseconds WorstLateness(const std::vector<RecordedEvent>& events)
{
    std::chrono::nanoseconds worst { 0 };
    for (const RecordedEvent& e : events) {
        worst = std::max(worst, std::chrono::duration_cast<std::chrono::nanoseconds>(e.actual - e.scheduled));
    }
    return worst;
}

double Ms(std::chrono::nanoseconds d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sixteen tracks of notes: events in nearly every clock.
mivo_midi::ShowData BusyShow()
{
    std::vector<mivo_midi::SongData> songs;
    songs.push_back(mivo_midi::test::MakeBusySong("1", 16, 4));
    return mivo_midi::test::MakeShow(std::move(songs));
}

TEST(MidiPlayerLockHold, ThePlayersLocksHeldForAHundredMillisecondsMakeNoEventLate)
{
    SteppedPlayerRig rig(BusyShow());
    rig.Play();
    rig.Run(300ms);
    HoldFor(rig, 100ms, [&](const std::function<void()>& whileHeld) {
        std::lock_guard lock(rig.player->PlayerLock());
        whileHeld();
    });
    HoldFor(rig, 100ms, [&](const std::function<void()>& whileHeld) {
        std::lock_guard lock(rig.player->control->Lock());
        whileHeld();
    });
    HoldFor(rig, 100ms, [&](const std::function<void()>& whileHeld) {
        mivo_ext::ActiveChangeLogExclusive lock;
        whileHeld();
    });
    rig.player->Stop();
    rig.Run(50ms);

    const auto events = rig.Recorded();
    ASSERT_GT(events.size(), 200u);
    EXPECT_LE(WorstLateness(events), 1ms) << Ms(WorstLateness(events)) << " ms late at worst";
    EXPECT_EQ(rig.player->GetMidiOutput().GetLateHandovers(), 0u);
}

// The measure above sees a stall: one longer than the look-ahead (150 ms) makes
// events late.
TEST(MidiPlayerLockHold, AFillStalledLongerThanTheLookAheadIsSeenLate)
{
    SteppedPlayerRig rig(BusyShow());
    rig.Play();
    rig.Run(300ms);
    HoldFor(rig, 400ms, [&](const std::function<void()>& whileHeld) {
        std::lock_guard lock(rig.player->control->Lock());
        whileHeld();
    });
    rig.player->Stop();
    rig.Run(50ms);

    EXPECT_GT(WorstLateness(rig.Recorded()), 100ms);
    EXPECT_GT(rig.player->GetMidiOutput().GetLateHandovers(), 0u);
}

} // namespace
