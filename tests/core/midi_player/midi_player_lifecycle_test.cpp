#include "PlayerRig.h"

#include <Watchdog.h>

#include <kit/Exceptions.h>
#include <mivo_midi_app_core/MidiAppGuiUpdate.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace midi_player_test;
using show_control_test::ChangeLogBuilder;
using Mode = mivo_midi::ManualTimeSource::Mode;

namespace {

// "ClearPickupBeat" and "started" come from the thread that calls Play; what the
// output thread reports can overtake "started" when the stepped clock runs ahead
// on a loaded machine, so only the order within each thread is fixed.
void ExpectPlayThenOutput(const std::vector<std::string>& got, const std::vector<std::string>& fromOutput)
{
    std::vector<std::string> play;
    std::vector<std::string> output;
    for (const std::string& message : got) {
        (message == "ClearPickupBeat" || message == "started" ? play : output).push_back(message);
    }
    EXPECT_EQ(play, (std::vector<std::string> { "ClearPickupBeat", "started" }));
    EXPECT_EQ(output, fromOutput);
}

gui::MidiAppGuiUpdate* InstalledFor(MidiPlayer& player)
{
    auto* installed = dynamic_cast<gui::MidiAppGuiUpdate*>(&gui::GetGuiUpdate());
    return installed && &installed->GetPlayer() == &player ? installed : nullptr;
}

// The program shuts a player down twice at a show reload; whatever comes after
// must not touch the freed output or clock.
TEST(MidiPlayerLifecycle, AfterShutdownCallsDoNothing)
{
    PlayerRig rig;
    TestPlayer& p = *rig.player;
    p.LoadSong("1");
    p.Play();
    rig.Settle();
    ASSERT_NE(InstalledFor(p), nullptr);
    p.Shutdown();
    p.Shutdown();
    EXPECT_EQ(p.GetPlayerState(), Player::Stopped);
    EXPECT_EQ(InstalledFor(p), nullptr);
    EXPECT_THROW(p.GetMidiOutput(), kit::RuntimeError);
    EXPECT_THROW(p.GetMidiClock(), kit::RuntimeError);
    TransportLog log;
    EXPECT_NO_THROW({
        p.Play();
        p.Seek(960);
        p.SeekLeft();
        p.SeekRight();
        p.Pause();
        p.Stop();
        p.StopAndReset();
        p.LoadSong("2");
        EXPECT_FALSE(p.NextSong());
        p.PreviousSong();
        p.SetTempoScale(0.8);
        p.SetTransposition(1);
        p.SetTrackIsMuted(1, true);
        p.SetTrackVolume(1, 10);
        p.ResetPlayer();
        p.PrepareForExit();
        p.EnsureGuiIsCurrent();
    });
    EXPECT_EQ(p.GetPlayerState(), Player::Stopped);
    EXPECT_EQ(p.GetActiveSongNumber().Get(), "1");
    EXPECT_TRUE(log.Take().empty());
    gui::GetGuiUpdate().Refresh(); // the stand-in: nothing
}

// Destroying or shutting down a player in the middle of playback (the output
// running on through songs by attacca, the GUI timer asking for ticks) stops
// the output thread before anything it uses goes.
TEST(MidiPlayerLifecycle, DestroyAndShutdownWhilePlaying)
{
    mivo::test::RunWithWatchdog(
        [] {
            std::map<std::string, std::size_t> busBefore;
            for (const char* name : { notify::names::songLoaded, notify::names::stopped_at_end_of_song,
                     notify::names::jumpToCaesura, notify::names::hit_caesura }) {
                busBefore[name] = notify::callbackDispatcher.CallbackCount(name);
            }
            for (int round = 0; round < 6; ++round) {
                ChangeLogBuilder edits;
                edits.Attacca("1", 1).Attacca("2", 1).Caesura(4800, "3");
                PlayerRig rig(edits.Build(), 3, Mode::AutoAdvance);
                TestPlayer& p = *rig.player;
                p.LoadSong("1");
                p.GetGuiUpdate().StartTimer();
                p.Play();
                std::this_thread::sleep_for(std::chrono::milliseconds(round));
                if (round % 2 == 0) {
                    p.Shutdown();
                    EXPECT_EQ(p.GetPlayerState(), Player::Stopped);
                    EXPECT_THROW(p.GetMidiOutput(), kit::RuntimeError);
                    EXPECT_EQ(InstalledFor(p), nullptr);
                }
                rig.player.reset();
                // Nothing of the player is left reachable: the GUI's position comes
                // from the stand-in, the bus holds none of its callbacks, and no
                // message reaches the GUI any more.
                EXPECT_EQ(dynamic_cast<gui::MidiAppGuiUpdate*>(&gui::GetGuiUpdate()), nullptr);
                for (const char* name : { notify::names::songLoaded, notify::names::stopped_at_end_of_song,
                         notify::names::jumpToCaesura, notify::names::hit_caesura }) {
                    EXPECT_EQ(notify::callbackDispatcher.CallbackCount(name), busBefore.at(name)) << name;
                }
                TransportLog after;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                EXPECT_TRUE(after.Take().empty());
            }
        },
        std::chrono::seconds(120));
}

TEST(MidiPlayerLifecycle, ANewPlayerKeepsItsGuiUpdateWhenTheOldOneGoes)
{
    PlayerRig rig;
    auto time = std::make_shared<mivo_midi::ManualTimeSource>();
    auto next = std::make_unique<TestPlayer>(rig.show, time);
    rig.player->Shutdown();
    rig.player.reset();
    EXPECT_NE(InstalledFor(*next), nullptr);
    next.reset();
}

TEST(MidiPlayerPlayback, TheEndOfASongStopsAndSaysSo)
{
    mivo::test::RunWithWatchdog([] {
        PlayerRig rig({}, 2, Mode::AutoAdvance);
        TransportLog log;
        TestPlayer& p = *rig.player;
        p.LoadSong("1");
        log.Take();
        p.Play();
        ASSERT_TRUE(log.WaitFor("stopped"));
        ExpectPlayThenOutput(log.Take(), { "atEnd", "stopped" });
        EXPECT_EQ(p.GetPlayerState(), Player::Stopped);
        EXPECT_EQ(p.GetActiveSongNumber().Get(), "1");
    });
}

TEST(MidiPlayerPlayback, AttaccaRunsIntoTheNextSong)
{
    mivo::test::RunWithWatchdog([] {
        ChangeLogBuilder edits;
        edits.Attacca("1", 1);
        PlayerRig rig(edits.Build(), 2, Mode::AutoAdvance);
        TransportLog log;
        TestPlayer& p = *rig.player;
        p.LoadSong("1");
        log.Take();
        p.Play();
        ASSERT_TRUE(log.WaitFor("stopped"));
        ExpectPlayThenOutput(log.Take(), { "song:2", "atEnd", "stopped" });
        EXPECT_EQ(p.GetActiveSongNumber().Get(), "2");
    });
}

TEST(MidiPlayerPlayback, ACaesuraPausesAndPlayGoesOnFromIt)
{
    mivo::test::RunWithWatchdog([] {
        ChangeLogBuilder edits;
        edits.Caesura(960);
        PlayerRig rig(edits.Build(), 1, Mode::AutoAdvance);
        TransportLog log;
        TestPlayer& p = *rig.player;
        p.LoadSong("1");
        log.Take();
        p.Play();
        ASSERT_TRUE(log.WaitFor("paused"));
        ExpectPlayThenOutput(log.Take(), { "caesura:960", "paused" });
        EXPECT_EQ(p.GetPlayerState(), Player::Paused);
        EXPECT_EQ(p.GetGuiUpdate().GetTickIndex(), 960u);
        p.Play();
        ASSERT_TRUE(log.WaitFor("stopped"));
        // However late the engine's report of the hit comes, it never asks for a
        // pickup beat once playing has gone on.
        ExpectPlayThenOutput(log.Take(), { "atEnd", "stopped" });
    });
}

// The engine reports a caesura hit through its notifier thread, so the report
// may arrive after the user has played on. Here it is held back and delivered
// by hand after the resume: the report of the arming before changes nothing,
// one of the current arming still holds for the pickup beat (or, played on
// without a conductor, marks the hit).
TEST(MidiPlayerPlayback, AHitReportFromBeforeTheResumeChangesNothing)
{
    struct Case {
        const char* name;
        bool conductor;
        bool late;
    };
    const Case cases[] = {
        { "conductor, late", true, true },
        { "conductor, current", true, false },
        { "autopilot, late", false, true },
        { "autopilot, current", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mivo::test::RunWithWatchdog([&c] {
            ChangeLogBuilder edits;
            edits.Caesura(960);
            PlayerRig rig(edits.Build(), 1, Mode::AutoAdvance);
            TransportLog log;
            TestPlayer& p = *rig.player;
            p.LoadSong("1");
            p.Play();
            ASSERT_TRUE(log.WaitFor("paused"));
            const std::uint64_t held = p.GetMidiClock().GetState().armGeneration;
            p.Play();
            ASSERT_TRUE(log.WaitFor("stopped"));
            MidiShowControl& control = p.GetMidiShowControl();
            // Whatever the real report did before the resume is not what is asked here.
            control.GetHitCaesuraInAutoPilot();
            control.SetConductorMode(c.conductor);
            log.Take();

            std::uint64_t report = c.late ? held : p.GetMidiClock().GetState().armGeneration;
            notify::callbackDispatcher.Notify(notify::names::hit_caesura, &report);

            const std::vector<std::string> pickup = log.Take();
            const bool asksForPickup = c.conductor && !c.late;
            EXPECT_EQ(
                std::count(pickup.begin(), pickup.end(), std::string("PickupBeat")), asksForPickup ? 1 : 0);
            EXPECT_EQ(control.GetExpectsPickupBeat(), asksForPickup);
            EXPECT_EQ(control.GetHitCaesuraInAutoPilot(), !c.conductor && !c.late);
        });
    }
}

} // namespace

namespace {

std::vector<int> PitchesHeard(TestPlayer& p)
{
    std::vector<int> pitches;
    for (const auto& e : p.GetMidiOutput().GetRecorder()->GetEvents()) {
        if (e.IsNoteOn()) {
            pitches.push_back(e.data1);
        }
    }
    return pitches;
}

} // namespace

// A reset moves the stream back with the position: playing again from the
// start must sound the song's first notes, not the notes after where the
// earlier buffers had left the stream.
TEST(MidiPlayerPlayback, PlayAfterStopAndResetStartsWithTheFirstNotes)
{
    mivo::test::RunWithWatchdog([] {
        PlayerRig rig;
        TestPlayer& p = *rig.player;
        p.LoadSong("1");
        p.Play();
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(rig.time->AdvanceBySeconds(0.5));
        }
        rig.Settle();
        p.StopAndReset();
        rig.Settle();
        p.GetMidiOutput().GetRecorder()->Clear();
        p.Play();
        ASSERT_TRUE(rig.time->AdvanceBySeconds(0.5));
        rig.Settle();
        const std::vector<int> heard = PitchesHeard(p);
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(heard[0], show_control_test::kFirstPitch);
        EXPECT_EQ(heard[1], show_control_test::kFirstPitch + 1);
    });
}
