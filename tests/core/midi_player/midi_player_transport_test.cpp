/*
 * Drives the MIDI player through a table of transport requests and checks each outcome, and adds
 * standalone tests of song loading, time code, the GUI tick source, unimplemented timings, mix
 * changes and priming. Prepare sets up each case from a start song, tick, state and conductor
 * flag. An optional `before` step runs next, and then the spy counters and GUI log are cleared so
 * that only the one request is counted. After the request and a settle, one parameterised test
 * compares state, GUI messages, disarm and reset counts, output flag, song and GUI tick with the
 * case, then runs its optional check.
 */
#include "PlayerRig.h"

#include <kit/Exceptions.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/RecorderSink.h>
#include <mivo_midi_app_core/MidiAppGuiUpdate.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace midi_player_test;

namespace {

using State = Player::PlayerState;
using Op = std::function<void(TestPlayer&)>;

// Where a case begins: the song loaded, the tick sought to, the state Prepare reaches, and whether
// the player has a conduct beat.
struct Start {
    std::string song;
    unsigned int tick;
    State state;
    bool conductBeat = false;
};

// One transport request from a start state: what the player is in afterwards,
// what the GUI is told and what the output is asked to do.
struct Case {
    const char* name;
    Start start;
    Op op;
    State state;
    // GUI messages the request produces, in the order the TransportLog returns them; an empty list
    // means the request must tell the GUI nothing.
    std::vector<std::string> gui;
    // Disarm and reset counts the spy sees during the request alone, since both are zeroed after
    // setup.
    int disarms;
    int resets;
    // Compared with GetOutputShouldRun after the request.
    bool outputActive;
    std::string song;
    // GUI tick expected after the request, or kFollowsOutput to skip the comparison because the
    // GUI moves with the output while it plays.
    unsigned int guiTick;
    int waitsForConductor = -1; // -1: not checked
    Op before = {}; // after the start is set up, before counting
    // Extra assertions that run last, after every fixed field has been compared.
    Op check = {};
};

// gtest prints a parameter through this operator, so a failure names the case instead of dumping
// its bytes.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

// Puts the player in the start state; a request's effects are measured only after this returns.
void Prepare(PlayerRig& rig, const Start& start)
{
    TestPlayer& p = *rig.player;
    // Set before Play so that the start's own play already sees whether a conduct beat is
    // expected.
    p.SetHasConductBeat(start.conductBeat);
    p.LoadSong(start.song);
    p.Seek(start.tick);
    // Paused is reached only through Play then Pause: the PauseWhileStoppedDoesNothing case shows
    // that a pause from Stopped leaves the player stopped.
    if (start.state != State::Stopped) {
        p.Play();
    }
    if (start.state == State::Paused) {
        p.Pause();
    }
    // Lets the work started by setup finish, so its GUI messages and counts are drained before the
    // request instead of being mixed into it.
    rig.Settle();
}

const Op play = [](TestPlayer& p) { p.Play(); };
const Op stop = [](TestPlayer& p) { p.Stop(); };
const Op pause = [](TestPlayer& p) { p.Pause(); };
const Op stopAndReset = [](TestPlayer& p) { p.StopAndReset(); };
const Op previous = [](TestPlayer& p) { p.PreviousSong(); };
// Moves only the GUI position, which the previous-song cases use to choose between loading the
// song before and going to the current song's start.
Op GuiAt(unsigned int tick)
{
    return [tick](TestPlayer& p) { p.GetGuiUpdate().ResetAndSeekToTickIndex(tick); };
}
// Runs NextSong and checks its return value: the cases expect false when it moves on to song 3,
// and true on the last song, where it goes to that song's start instead.
Op Next(bool expected)
{
    return [expected](TestPlayer& p) { EXPECT_EQ(p.NextSong(), expected); };
}

// What the output sends over the next two seconds of its clock after a change
// made while it plays: the note-ons only, with their scheduled times.
std::vector<mivo_midi::RecordedEvent> HeardNext(TestPlayer& p)
{
    // Events recorded before the advance are skipped by index, so only what sounds after the
    // change is returned.
    mivo_midi::RecorderSink& recorder = *p.GetMidiOutput().GetRecorder();
    const std::size_t before = recorder.GetCount();
    // The cast holds only while the player runs on a ManualTimeSource; advancing it by two seconds
    // moves the output's clock without waiting in real time.
    auto& time = static_cast<mivo_midi::ManualTimeSource&>(*p.GetMidiClock().GetTimeSource());
    EXPECT_TRUE(time.AdvanceBySeconds(2.0));
    // Waits for the output thread to finish the events the advance made due, so the recorder's
    // list is complete before it is read.
    p.GetMidiOutput().WaitUntilIdle();
    std::vector<mivo_midi::RecordedEvent> heard;
    const auto events = recorder.GetEvents();
    for (std::size_t i = before; i < events.size(); ++i) {
        if (events[i].IsNoteOn()) {
            heard.push_back(events[i]);
        }
    }
    return heard;
}

// Song 2's notes name their ticks (show_control_test::MakeShow): after a change
// the song goes on from where it was, one eighth after the other, none skipped
// or played twice, each `shift` semitones off its written pitch and
// `eighthSeconds` after the one before.
void ExpectGoesOnFromWhereItWas(TestPlayer& p, int shift, double eighthSeconds)
{
    using show_control_test::TickOfPitch;
    // Worked: the unscaled cases pass 0.25 s per eighth, so at least 2 / 0.25 - 1 = 7 note-ons
    // must be heard; a scale of 0.5 passes 0.5 s and needs 3, and a scale of 2.0 passes 0.125 s
    // and needs 15.
    const auto heard = HeardNext(p);
    // Two seconds hold at least 2 / eighthSeconds eighths, less the one in play.
    ASSERT_GE(heard.size(), static_cast<std::size_t>(2.0 / eighthSeconds) - 1);
    // The shift is removed before decoding, so a transposed note still maps back to its written
    // tick; with shift 3, a heard pitch of kFirstPitch + 35 is written kFirstPitch + 32, which is
    // song 2 at tick 0.
    const unsigned int first = TickOfPitch(heard.front().data1 - shift);
    // The first heard note may be at most two eighths past 960, the tick the case started from;
    // anything later means the position jumped.
    EXPECT_GE(first, 960u);
    EXPECT_LE(first, 960u + 2 * show_control_test::kEighth) << "the song jumped at the change";
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const int written = heard[i].data1 - shift;
        EXPECT_EQ(show_control_test::SongOfPitch(written), 2)
            << "note " << i << " pitch " << int(heard[i].data1);
        // Consecutive note-ons must be exactly one eighth apart in ticks, so a skipped or repeated
        // note fails here.
        EXPECT_EQ(TickOfPitch(written), first + i * show_control_test::kEighth) << "note " << i;
        if (i > 0) {
            // Gaps are measured on scheduled times with a 2 ms tolerance, so this check depends on
            // the output's clock and not on real time.
            const double gap = mivo_midi::DurationToSeconds(heard[i].scheduled - heard[i - 1].scheduled);
            EXPECT_NEAR(gap, eighthSeconds, 0.002) << "note " << i;
        }
    }
}

// The GUI follows the output while it plays in continuous mode.
constexpr unsigned int kFollowsOutput = ~0u;
constexpr State kStopped = State::Stopped;
constexpr State kPlaying = State::Playing;
constexpr State kPaused = State::Paused;

// Each row gives, in order: name, start, request, expected state, GUI messages, disarms, resets,
// output running, song and GUI tick, then the optional waitsForConductor, before and check. The
// previous-song rows start at tick 0 and move only the GUI with GuiAt: at 1920 the song before is
// loaded, at 1921 the current song's start is used, and on song 1 the player goes to that song's
// start.
const Case kCases[] = {
    { "PlayFromStopped", { "2", 960, kStopped }, play, kPlaying, { "ClearPickupBeat", "started" }, 0, 0, true,
        "2", 960, 0 },
    { "PlayWithConductBeatWaitsForPickup", { "2", 960, kStopped, true }, play, kPlaying,
        { "PickupBeat", "started" }, 0, 0, true, "2", 960, 1 },
    { "PlayWithConductBeatAfterAutopilotCaesuraPlaysOn", { "2", 960, kStopped, true }, play, kPlaying,
        { "ClearPickupBeat", "started" }, 0, 0, true, "2", 960, 0,
        [](TestPlayer& p) { p.control->MarkHitCaesuraInAutoPilot(); },
        [](TestPlayer& p) { EXPECT_FALSE(p.control->GetHitCaesuraInAutoPilot()); } },
    { "PlayWithoutConductBeatKeepsAutopilotFlag", { "2", 960, kStopped }, play, kPlaying,
        { "ClearPickupBeat", "started" }, 0, 0, true, "2", 960, 0,
        [](TestPlayer& p) { p.control->MarkHitCaesuraInAutoPilot(); },
        [](TestPlayer& p) { EXPECT_TRUE(p.control->GetHitCaesuraInAutoPilot()); } },
    { "PlayWhilePlayingOnlyTellsAgain", { "2", 960, kPlaying }, play, kPlaying, { "started" }, 0, 0, true,
        "2", 960, 0 },
    { "PlayFromPaused", { "2", 960, kPaused }, play, kPlaying, { "ClearPickupBeat", "started" }, 0, 0, true,
        "2", 960, 0 },
    { "StopWhileStoppedDoesNothing", { "2", 960, kStopped }, stop, kStopped, {}, 0, 0, false, "2", 960 },
    { "StopWhilePlaying", { "2", 960, kPlaying }, stop, kStopped, { "stopped" }, 1, 0, false, "2", 960 },
    { "StopWhilePaused", { "2", 960, kPaused }, stop, kStopped, { "stopped" }, 0, 0, false, "2", 960 },
    { "PauseWhileStoppedDoesNothing", { "2", 960, kStopped }, pause, kStopped, {}, 0, 0, false, "2", 960 },
    { "PauseWhilePausedDoesNothing", { "2", 960, kPaused }, pause, kPaused, {}, 0, 0, false, "2", 960 },
    { "PauseWhilePlaying", { "2", 960, kPlaying }, pause, kPaused, { "ClearPickupBeat", "paused" }, 2, 0,
        false, "2", 960 },
    { "StopAndResetWhileStoppedDoesNotReset", { "2", 960, kStopped }, stopAndReset, kStopped, {}, 0, 0, false,
        "2", 960 },
    { "StopAndResetWhilePlaying", { "2", 960, kPlaying }, stopAndReset, kStopped, {}, 1, 1, false, "2", 0 },
    { "NextSong", { "2", 960, kStopped }, Next(false), kStopped, { "stopped", "song:3" }, 0, 1, false, "3",
        0 },
    { "NextSongWhilePlayingStopsOnce", { "2", 960, kPlaying }, Next(false), kStopped, { "stopped", "song:3" },
        1, 1, false, "3", 0 },
    { "NextSongOnTheLastSongGoesToItsStart", { "3", 960, kStopped }, Next(true), kStopped, { "stopped" }, 0,
        0, false, "3", 0 },
    { "PreviousSongAtStartPlus1920LoadsTheSongBefore", { "2", 0, kStopped }, previous, kStopped,
        { "stopped", "song:1" }, 0, 1, false, "1", 0, -1, GuiAt(1920) },
    { "PreviousSongAtStartPlus1921GoesToTheSongsStart", { "2", 0, kStopped }, previous, kStopped,
        { "stopped" }, 0, 0, false, "2", 0, -1, GuiAt(1921) },
    { "PreviousSongOnTheFirstSongGoesToItsStart", { "1", 0, kStopped }, previous, kStopped, { "stopped" }, 0,
        0, false, "1", 0, -1, GuiAt(960) },
    { "LoadSongWhilePlaying", { "2", 960, kPlaying }, [](TestPlayer& p) { p.LoadSong("3"); }, kStopped,
        { "stopped", "song:3" }, 1, 1, false, "3", 0 },
    { "SeekWhilePlayingInConductorModeRearms", { "2", 960, kPlaying, true },
        [](TestPlayer& p) { p.Seek(1920); }, kPlaying, { "PickupBeat" }, 1, 0, true, "2", 1920, 1 },
    { "SeekWhilePlayingContinuousMovesOnlyTheShowControl", { "2", 960, kPlaying },
        [](TestPlayer& p) { p.Seek(1920); }, kPlaying, {}, 0, 0, true, "2", kFollowsOutput, 0, {},
        [](TestPlayer& p) { EXPECT_EQ(p.GetShowControl().GetTickIndex(), 1920u); } },
    { "SeekWhileStopped", { "2", 960, kStopped }, [](TestPlayer& p) { p.Seek(1920); }, kStopped, {}, 0, 0,
        false, "2", 1920 },
    // The running clock takes a new tempo scale or transposition at once: the
    // output plays on from where it was, at the new speed or pitch.
    { "TempoScaleWhilePlayingIsHeardFromWhereItWas", { "2", 960, kPlaying },
        [](TestPlayer& p) { p.SetTempoScale(0.5); }, kPlaying, {}, 0, 0, true, "2", kFollowsOutput, 0, {},
        [](TestPlayer& p) { ExpectGoesOnFromWhereItWas(p, 0, 0.5); } },
    { "FasterTempoScaleWhilePlaying", { "2", 960, kPlaying }, [](TestPlayer& p) { p.SetTempoScale(2.0); },
        kPlaying, {}, 0, 0, true, "2", kFollowsOutput, 0, {},
        [](TestPlayer& p) { ExpectGoesOnFromWhereItWas(p, 0, 0.125); } },
    { "TranspositionWhilePlayingIsHeardFromWhereItWas", { "2", 960, kPlaying },
        [](TestPlayer& p) { p.SetTransposition(3); }, kPlaying, {}, 0, 0, true, "2", kFollowsOutput, 0, {},
        [](TestPlayer& p) { ExpectGoesOnFromWhereItWas(p, 3, 0.25); } },
    { "TranspositionDownWhilePlaying", { "2", 960, kPlaying }, [](TestPlayer& p) { p.SetTransposition(-5); },
        kPlaying, {}, 0, 0, true, "2", kFollowsOutput, 0, {},
        [](TestPlayer& p) { ExpectGoesOnFromWhereItWas(p, -5, 0.25); } },
};

// Exists only to bind the Case parameter for TEST_P.
class Transport : public ::testing::TestWithParam<Case> { };

TEST_P(Transport, MovesToTheExpectedState)
{
    const Case& c = GetParam();
    PlayerRig rig;
    TransportLog log;
    // The log is created before Prepare, so it also collects the setup messages; the log.Take()
    // below discards them.
    Prepare(rig, c.start);
    TestPlayer& p = *rig.player;
    // `before` runs ahead of the counter reset, so nothing it triggers is counted against the
    // request.
    if (c.before) {
        c.before(p);
    }
    p.Spy().disarms = 0;
    p.Spy().resets = 0;
    log.Take();

    // The request; Settle then lets any work it queued finish before an expectation is read.
    c.op(p);
    rig.Settle();

    EXPECT_EQ(p.GetPlayerState(), c.state);
    EXPECT_EQ(log.Take(), c.gui);
    EXPECT_EQ(p.Spy().disarms.load(), c.disarms);
    EXPECT_EQ(p.Spy().resets.load(), c.resets);
    EXPECT_EQ(p.GetOutputShouldRun(), c.outputActive);
    EXPECT_EQ(p.GetActiveSongNumber().Get(), c.song);
    // kFollowsOutput skips this comparison, because in continuous play the GUI tick comes from the
    // output and has no fixed value.
    if (c.guiTick != kFollowsOutput) {
        EXPECT_EQ(p.GetGuiUpdate().GetTickIndex(), c.guiTick);
    }
    // -1 leaves conductor waiting unchecked; 1 expects true and 0 expects false.
    if (c.waitsForConductor >= 0) {
        EXPECT_EQ(p.IsWaitingForConductor(), c.waitsForConductor == 1);
    }
    if (c.check) {
        c.check(p);
    }
}

// Test names come from Case::name, so every name must be unique and made only of letters, digits
// or underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(MidiPlayer, Transport, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Whoever hears songLoaded reads the new song's start as the GUI position, and
// may change the active song number (no reader lock is held while it is told).
TEST(MidiPlayerSongLoad, ListenersSeeTheNewSongsStartAndNoLock)
{
    PlayerRig rig;
    TestPlayer& p = *rig.player;
    p.LoadSong("1");
    p.Seek(3000);
    ASSERT_EQ(p.GetGuiUpdate().GetTickIndex(), 3000u);
    // The ticks the listener read, one per songLoaded notification.
    std::vector<unsigned int> seen;
    int target = 0;
    // &target only keys the registration, so it can be removed right after LoadSong.
    notify::callbackDispatcher.AddCallback(&target, notify::names::songLoaded, [&](void*) {
        seen.push_back(p.GetGuiUpdate().GetTickIndex());
        // This write inside the notification is what exercises the lock rule stated above.
        p.GetActiveSongNumber().Set(p.GetActiveSongNumber().Get());
    });
    p.LoadSong("2");
    notify::callbackDispatcher.RemoveCallbacksForTarget(&target);
    // Exactly one notification arrived, and the GUI already showed tick 0 rather than the 3000
    // sought before.
    EXPECT_EQ(seen, std::vector<unsigned int> { 0 });
}

TEST(MidiPlayerTimeCode, SeeksReportTheirSecondsAndAnEmptyCallbackIsANoOp)
{
    PlayerRig rig;
    TestPlayer& p = *rig.player;
    p.LoadSong("1");
    std::vector<double> seconds;
    p.SetFullFrameTimeCodeCallback([&](double s) { seconds.push_back(s); });
    p.Seek(960); // two quarters at 120 per minute
    ASSERT_EQ(seconds.size(), 1u);
    // One callback per seek, reporting 1.0 s for tick 960.
    EXPECT_DOUBLE_EQ(seconds[0], 1.0);
    // An empty std::function clears the callback; the next seek must neither throw nor add a
    // value.
    p.SetFullFrameTimeCodeCallback({});
    EXPECT_NO_THROW(p.Seek(480));
    EXPECT_EQ(seconds.size(), 1u);
}

TEST(MidiPlayerTickSource, QueuedTicksFirstThenTheLastTickWhileStopped)
{
    PlayerRig rig;
    TestPlayer& p = *rig.player;
    p.LoadSong("1");
    p.Seek(480);
    auto& source = dynamic_cast<gui::MidiAppGuiUpdate&>(p.GetGuiUpdate());
    // Drains the refresh made by the seek, so the queue holds only the two ticks sent below.
    p.GetGuiUpdate().Refresh(); // the seek's own refresh
    source.SendGuiUpdateWithTickIndex(500);
    source.SendGuiUpdateWithTickIndex(520);
    unsigned int tick = 0;
    // Queued ticks come out first in, first out, each with true.
    EXPECT_TRUE(source.GetNextTickIndex(&tick));
    EXPECT_EQ(tick, 500u);
    EXPECT_TRUE(source.GetNextTickIndex(&tick));
    EXPECT_EQ(tick, 520u);
    // tick is zeroed so that the 480 checked below is shown to have been written by the call, even
    // though the call returns false.
    tick = 0;
    // With the queue empty and the player stopped, the call returns false and gives the last tick,
    // here the seek position 480.
    EXPECT_FALSE(source.GetNextTickIndex(&tick));
    EXPECT_EQ(tick, 480u);
}

TEST(MidiPlayerTickSource, WhilePlayingItGivesTheSoundingTickUnlessWaitingForTheConductor)
{
    PlayerRig rig;
    TestPlayer& p = *rig.player;
    p.LoadSong("1");
    p.Seek(960);
    p.Play();
    rig.Settle();
    auto& source = dynamic_cast<gui::MidiAppGuiUpdate&>(p.GetGuiUpdate());
    p.GetGuiUpdate().Refresh();
    unsigned int tick = 0;
    // While playing, the tick reported is the output's current tick.
    EXPECT_TRUE(source.GetNextTickIndex(&tick));
    EXPECT_EQ(tick, p.GetMidiOutput().GetTickIndex());
    p.Stop();
    // Stop comes first so that the conductor flag applies to a fresh Play.
    p.SetHasConductBeat(true);
    p.Play();
    rig.Settle();
    p.GetGuiUpdate().Refresh();
    // While waiting for the conductor, the source gives the GUI's own tick rather than the
    // output's.
    ASSERT_TRUE(p.IsWaitingForConductor());
    tick = 0;
    EXPECT_TRUE(source.GetNextTickIndex(&tick));
    EXPECT_EQ(tick, p.GetGuiUpdate().GetTickIndex());
}

TEST(MidiPlayer, ElapsedAndTotalSecondsAreNotAvailable)
{
    PlayerRig rig;
    try {
        // FAIL() after each call fails the test if the call returns instead of throwing; the
        // message is then compared exactly.
        rig.player->GetElapsedSeconds();
        FAIL();
    } catch (const kit::NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "GetElapsedSeconds is not implemented");
    }
    try {
        rig.player->GetTotalDurationSeconds();
        FAIL();
    } catch (const kit::NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "GetTotalDurationSeconds is not implemented");
    }
}

// A mix change while stopped rebuilds from the tick the GUI shows.
TEST(MidiPlayer, MixChangesWhileStoppedReseekToTheGuiTick)
{
    PlayerRig rig;
    TestPlayer& p = *rig.player;
    p.LoadSong("1");
    p.Seek(960);
    std::vector<double> seconds;
    // Registered after the Seek, so only the mix changes below are counted.
    p.SetFullFrameTimeCodeCallback([&](double s) { seconds.push_back(s); });
    p.SetTrackIsMuted(1, true);
    p.SetTransposition(2);
    p.SetTempoScale(0.5);
    p.SetTrackProgramId(1, 5);
    // Each of the four changes made while stopped reseeks once and so reports one time code, and
    // the GUI tick stays at 960 through all of them.
    EXPECT_EQ(seconds.size(), 4u);
    EXPECT_EQ(p.GetGuiUpdate().GetTickIndex(), 960u);
}

// Once the output has primed the buffers of the next start, the show control
// stands ahead of the position; a refresh of the GUI must still show the
// position the next start plays from.
TEST(MidiPlayer, APositionRefreshAfterPrimingShowsWhereTheNextStartPlays)
{
    PlayerRig rig;
    TestPlayer& p = *rig.player;
    p.LoadSong("1");
    p.Seek(960);
    // Settle lets the output prime the next start, which moves the show control past 960, as the
    // assertion checks.
    rig.Settle();
    ASSERT_GT(p.GetShowControl().GetTickIndex(), 960u);
    // Must take the position the next start plays from, not the show control's tick.
    p.ShowPositionOnGui();
    EXPECT_EQ(p.GetGuiUpdate().GetTickIndex(), 960u);
}

} // namespace
