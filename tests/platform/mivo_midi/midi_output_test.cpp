/*
 * Plays a fixed test show through an EngineRig whose output is a recorder, then checks the
 * recorded MIDI events, the ticks shown to the GUI and the notifications collected by BusProbe.
 * Most tests use stepped time: in AutoAdvance mode the run goes to its end by itself, and in
 * Manual mode the test moves time so it can act between events. Several tests hold the player lock
 * or block the fill callback, so that the order of priming, seeking and stop reports can be
 * checked. Every test body runs inside RunWithWatchdog, so a hang fails the test instead of
 * stalling the suite.
 */
#include "EngineRig.h"
#include "SongFixture.h"

#include <Watchdog.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;

namespace {

// Track ids used for building and for mixer and mute calls, not MIDI channels: the piano plays on
// channel 0, the drums on 9 and the alto on 1, as the channel checks below rely on.
constexpr unsigned short kPiano = 1;
constexpr unsigned short kDrums = 2;
constexpr unsigned short kVoice = 3;

// Two beats at 120, then 80 bpm; notes on and off the MIDI-clock grid.
ShowData TempoChangeShow()
{
    // At 480 ticks a quarter, tick 1920 falls at 2.0 s, and the 1920 ticks after it take 3.0 s at
    // 80 bpm, so the song ends at 5.0 s before any tempo scaling; ticks 10, 487 and 1913 sit off
    // the 20-tick MIDI-clock grid.
    SongData song
        = SongBuilder("1")
              .Tempo(0, 120)
              .Tempo(1920, 80)
              .Meter(0, 4, 4, 24)
              .Track(TrackBuilder(kPiano, "Piano", 0)
                         .Program(0, 3)
                         .Controller(0, 7, 90)
                         .Note(0, 470, 60)
                         .Note(10, 300, 64)
                         .Note(487, 500, 67)
                         .Note(1913, 50, 72)
                         .Note(2400, 480, 62)
                         .Note(3000, 600, 65))
              .Track(TrackBuilder(kDrums, "Drums", 9).Note(0, 60, 36).Note(960, 60, 38).Note(2880, 60, 42))
              .Track(TrackBuilder(kVoice, "Alto", 1).Program(0, 52).Note(480, 2400, 69).Note(3000, 400, 71))
              .EndTick(3840)
              .Build();
    std::vector<SongData> songs;
    songs.push_back(std::move(song));
    return MakeShow(std::move(songs));
}

// Seconds from the run's start to an event, comparable with the timeline's song-relative seconds.
double Seconds(TimeSource::TimePoint from, TimeSource::TimePoint to)
{
    return DurationToSeconds(to - from);
}

// Keeps only note-on and note-off messages, so counts can be compared with the song's notes
// without program or controller messages in the way.
std::vector<RecordedEvent> Notes(const std::vector<RecordedEvent>& events)
{
    std::vector<RecordedEvent> notes;
    std::copy_if(events.begin(), events.end(), std::back_inserter(notes),
        [](const RecordedEvent& e) { return e.IsNoteOn() || e.IsNoteOff(); });
    return notes;
}

// Collects what arrives on one name of the event bus.
class BusProbe {
public:
    // Registers with this as the target; the lock guards against the dispatcher calling from
    // another thread, and the payload is read as a double only when payloadIsDouble is set and the
    // pointer is non-null, otherwise the call is only counted.
    explicit BusProbe(const char* name, bool payloadIsDouble = false)
    {
        notify::callbackDispatcher.AddCallback(this, name, [this, payloadIsDouble](void* payload) {
            std::lock_guard lock(mutex_);
            ++count_;
            if (payloadIsDouble && payload) {
                values_.push_back(*static_cast<double*>(payload));
            }
        });
    }
    // Unregisters by target, so the dispatcher keeps no callback that captures a destroyed probe.
    ~BusProbe() { notify::callbackDispatcher.RemoveCallbacksForTarget(this); }
    int Count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    std::vector<double> Values() const
    {
        std::lock_guard lock(mutex_);
        return values_;
    }
    // Polls every 1 ms until at least count calls have arrived; returns false once the limit has
    // passed, so a caller can assert instead of blocking.
    bool WaitFor(int count, std::chrono::milliseconds limit = 5s) const
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (Count() < count) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

private:
    // Mutable so the const accessors can lock it.
    mutable std::mutex mutex_;
    int count_ = 0;
    std::vector<double> values_;
};

// A manual clock at normal thread priority with a 500 ms thread wait; AutoAdvance lets a run reach
// its end without the test moving time.
EngineRig::Config Stepped(ManualTimeSource::Mode mode = ManualTimeSource::Mode::AutoAdvance)
{
    EngineRig::Config config;
    config.time = MakeManualTime(mode);
    config.options.realTimePriority = false;
    config.options.threadWaitMilliseconds = 500;
    return config;
}

// The cast holds only for rigs built from Stepped, whose config put a ManualTimeSource in
// config.time.
ManualTimeSource& Manual(EngineRig& rig)
{
    return static_cast<ManualTimeSource&>(*rig.time);
}

TEST(MidiOutputTest, RecordedNotesAreTheSongsNotesAtTheirTimesForEachTempoScale)
{
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        const SongData& song = show.GetSong("1");
        for (double scale : { 1.0, 0.5, 2.0 }) {
            EngineRig rig(show, "1", Stepped());
            rig.controls.SetTempoScale(scale);
            const auto start = rig.time->Now();
            rig.Play(0);
            ASSERT_TRUE(rig.WaitForStop()) << scale;

            const auto recorded = Notes(rig.Recorded());
            const auto expected = NotesOf(song);
            // Each expected note: an on at its time and an off at its end.
            std::multimap<std::pair<int, int>, const RecordedEvent*> ons;
            std::multimap<std::pair<int, int>, const RecordedEvent*> offs;
            for (const RecordedEvent& e : recorded) {
                (e.IsNoteOn() ? ons : offs).insert({ { e.Channel(), e.data1 }, &e });
                EXPECT_EQ(e.scheduled, e.actual); // stepped time: exact
            }
            // any_of only proves that a match exists, so equal counts are what rule out extra or
            // doubled notes.
            ASSERT_EQ(ons.size(), expected.size()) << scale;
            ASSERT_EQ(offs.size(), expected.size()) << scale;
            for (const ExpectedNote& note : expected) {
                const double on = song.GetTimeline().SecondsAt(note.on, 480) / scale;
                const double off = song.GetTimeline().SecondsAt(note.off, 480) / scale;
                const auto key = std::make_pair(note.channel, note.note);
                auto [onFirst, onLast] = ons.equal_range(key);
                EXPECT_TRUE(std::any_of(onFirst, onLast,
                    [&](const auto& e) {
                        return std::fabs(Seconds(start, e.second->scheduled) - on) < 2e-6;
                    }))
                    << "note " << note.note << " on at tick " << note.on << " scale " << scale;
                auto [offFirst, offLast] = offs.equal_range(key);
                EXPECT_TRUE(std::any_of(offFirst, offLast,
                    [&](const auto& e) {
                        return std::fabs(Seconds(start, e.second->scheduled) - off) < 2e-6;
                    }))
                    << "note " << note.note << " off at tick " << note.off << " scale " << scale;
            }
            // No note-on is left without its note-off by the end of the run.
            EXPECT_TRUE(HangingNotes(rig.Recorded()).empty());
        }
    });
}

// With +4, the piano's 60 becomes 64 and its 64 becomes 68, the alto's 69 becomes 73, and 60 must
// vanish because no song note is 56; the drums' 36, 38 and 42 stay as written.
TEST(MidiOutputTest, TranspositionSparesChannelTen)
{
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        EngineRig rig(show, "1", Stepped());
        rig.controls.SetTransposition(4);
        rig.Play(0);
        ASSERT_TRUE(rig.WaitForStop());
        std::set<int> drumNotes;
        std::set<int> pianoNotes;
        for (const RecordedEvent& e : rig.Recorded()) {
            if (e.IsNoteOn()) {
                (e.Channel() == 9 ? drumNotes : pianoNotes).insert(e.data1);
            }
        }
        EXPECT_EQ(drumNotes, (std::set<int> { 36, 38, 42 }));
        EXPECT_TRUE(pianoNotes.count(64) && pianoNotes.count(68) && pianoNotes.count(73));
        EXPECT_FALSE(pianoNotes.count(60));
    });
}

// Status 0xB0 is a controller on channel 0 (the piano) and 0xC1 a program change on channel 1 (the
// alto), so every piano volume must be the mixer's 50 instead of the song's 90, and the alto's
// song program 52 must never appear.
TEST(MidiOutputTest, MixerVolumePanAndProgramReachTheOutputAndReplaceTheSongs)
{
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        EngineRig rig(show, "1", Stepped());
        BusProbe programs(notify::names::currentProgramIds);
        rig.output->SetAllTracksVolume({ { kPiano, 50 } });
        rig.output->SetTrackPan(kPiano, 20);
        rig.output->SetAllTracksProgramId({ { kVoice, 11 } });
        // The alto's stream is given the same program 11 that the output gets.
        rig.streams->GetMidiStream("1").SetUserProgramChanges({ { kVoice, 11 } });
        rig.Play(0);
        ASSERT_TRUE(rig.WaitForStop());
        int pianoVolumes = 0;
        bool pan = false;
        std::set<int> voicePrograms;
        for (const RecordedEvent& e : rig.Recorded()) {
            if (e.status == 0xB0 && e.data1 == 7) {
                EXPECT_EQ(e.data2, 50);
                ++pianoVolumes;
            }
            pan = pan || (e.status == 0xB0 && e.data1 == 10 && e.data2 == 20);
            if (e.status == 0xC1) {
                voicePrograms.insert(e.data1);
            }
        }
        EXPECT_GE(pianoVolumes, 1);
        EXPECT_TRUE(pan);
        EXPECT_EQ(voicePrograms, std::set<int> { 11 });
        EXPECT_TRUE(programs.WaitFor(1));

        // A change while stopped goes out at once on the track's channel.
        rig.output->SetTrackVolume(kPiano, 99);
        // Waits for the immediate send to be recorded before taking the snapshot.
        ASSERT_TRUE(rig.output->WaitUntilIdle());
        const auto after = rig.Recorded();
        EXPECT_TRUE(std::any_of(after.begin(), after.end(),
            [](const RecordedEvent& e) { return e.status == 0xB0 && e.data1 == 7 && e.data2 == 99; }));
    });
}

// The alto's 69 sounds from 0.5 s until tick 2880 (3.5 s), so muting at 0.6 s must release it; its
// next note, 71 at tick 3000, starts at about 3.69 s, after the unmute at 2.1 s, so a note-on
// after muteTime but before 2.0 s could only come from a muted track.
TEST(MidiOutputTest, MuteSilencesATrackAtOnceAndUnmuteLetsItPlayAgain)
{
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        EngineRig rig(show, "1", Stepped(ManualTimeSource::Mode::Manual));
        auto& time = Manual(rig);
        const auto start = time.Now();
        rig.Play(0);
        ASSERT_TRUE(time.AdvanceBySeconds(0.6)); // the alto's 69 sounds from 0.5 s
        rig.streams->MuteTrack(kVoice);
        rig.output->SendAllNotesOff(kVoice);
        // muteTime is taken only after the output is idle, so the all-notes-off is recorded with
        // actual at or before it.
        ASSERT_TRUE(rig.output->WaitUntilIdle());
        const auto muteTime = time.Now();
        ASSERT_TRUE(time.AdvanceBySeconds(1.5));
        rig.streams->UnmuteTrack(kVoice);
        // 6.1 s in total, past the song's 5.0 s end, so the run stops by itself.
        ASSERT_TRUE(time.AdvanceBySeconds(4.0));
        ASSERT_TRUE(rig.WaitForStop());
        const auto events = rig.Recorded();
        bool releasedAtMute = false;
        bool playedAfterUnmute = false;
        for (const RecordedEvent& e : events) {
            if (e.Channel() != 1) {
                continue;
            }
            if (e.IsNoteOff() && e.data1 == 69 && e.actual <= muteTime) {
                releasedAtMute = true;
            }
            if (e.IsNoteOn() && e.actual > muteTime) {
                EXPECT_GT(Seconds(start, e.actual), 2.0) << "alto note while muted";
                playedAfterUnmute = true;
            }
        }
        EXPECT_TRUE(releasedAtMute);
        EXPECT_TRUE(playedAfterUnmute);
        EXPECT_TRUE(HangingNotes(events).empty());
    });
}

// While stopped the GUI shows the output's tick, and a pause resumes from what
// the GUI shows: a seek made while an older prime still fills must still stand
// once that prime is done.
TEST(MidiOutputTest, ASeekMadeWhileAPrimeFillsStandsAfterThePrime)
{
    // afterFill blocks the fill thread after it fills a buffer and raises filling, so Seek(960)
    // lands while the earlier prime from 0 is still in progress; the later seek must win over the
    // prime's position.
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        std::mutex mutex;
        std::condition_variable changed;
        bool filling = false;
        bool release = false;
        EngineRig::Config config = Stepped(ManualTimeSource::Mode::Manual);
        config.afterFill = [&](MidiBuffer&) {
            std::unique_lock lock(mutex);
            filling = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        };
        EngineRig rig(show, "1", config);
        {
            // PrimeBuffers takes the output lock already held by the caller, and Seek(0) is set
            // under the same lock first.
            std::unique_lock lock(rig.output->outputLock);
            rig.output->Seek(0);
            rig.output->PrimeBuffers(lock);
        }
        {
            std::unique_lock lock(mutex);
            // The 5 s bound makes a fill that never starts fail the test instead of hanging it.
            ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return filling; }));
        }
        rig.output->Seek(960);
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
        EXPECT_TRUE(rig.output->WaitForPriming());
        EXPECT_TRUE(rig.output->WaitUntilIdle());
        EXPECT_EQ(rig.output->GetTickIndex(), 960u);
    });
}

TEST(MidiOutputTest, NoNoteIsLeftHangingAfterSeeksOrADisarm)
{
    // Twelve seeks through the feeder, 0.37 s apart while playing, at (i * 2917) % 12000 (i = 4
    // gives 11668, i = 5 gives 2585), followed by a disarm; the more than 100 notes show that real
    // traffic was cut off, yet no note may hang and playback must be inactive.
    mivo::test::RunWithWatchdog([] {
        std::vector<SongData> songs;
        songs.push_back(MakeBusySong("1", 8, 8));
        const ShowData show = MakeShow(std::move(songs));
        EngineRig rig(show, "1", Stepped(ManualTimeSource::Mode::Manual));
        auto& time = Manual(rig);
        rig.Play(0);
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(time.AdvanceBySeconds(0.37));
            rig.feeder->Seek(
                static_cast<unsigned>((i * 2917) % 12000)); // the show control's seek while playing
        }
        ASSERT_TRUE(time.AdvanceBySeconds(0.3));
        rig.output->DisarmPlayback();
        const auto events = rig.Recorded();
        EXPECT_GT(Notes(events).size(), 100u);
        EXPECT_TRUE(HangingNotes(events).empty());
        EXPECT_FALSE(rig.output->PlaybackIsActive());
    });
}

TEST(MidiOutputTest, EventsWithinAClockGoOutAtTheirOwnTimesNotAtTheClockEdge)
{
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        EngineRig rig(show, "1", Stepped(ManualTimeSource::Mode::Manual));
        auto& time = Manual(rig);
        const auto start = time.Now();
        rig.Play(0);
        // Tick 10 is half a MIDI clock (20 ticks) in: 1/96 s at 120 bpm.
        const double half = 0.5 / 24 / 2;
        ASSERT_TRUE(time.AdvanceBySeconds(half * 0.9));
        // Takes a fresh snapshot each time it is called; 64 is the piano's note at tick 10, with
        // no transposition here.
        auto hasE4 = [&] {
            const auto events = rig.Recorded();
            return std::any_of(events.begin(), events.end(),
                [](const RecordedEvent& e) { return e.IsNoteOn() && e.data1 == 64; });
        };
        EXPECT_FALSE(hasE4());
        ASSERT_TRUE(time.AdvanceTo(start + SecondsToDuration(half)));
        EXPECT_TRUE(hasE4());
        rig.output->DisarmPlayback();
    });
}

TEST(MidiOutputTest, ConductorModeAdvancesOneClickPerBeatAndSendsStatusPulse)
{
    // In conductor mode nothing plays until a beat arrives: the first beat sends one status pulse
    // and one idle-off call, then plays one click of 24 clocks, GUI ticks 0 to 460 in steps of 20,
    // and holds there until the next beat.
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        EngineRig rig(show, "1", Stepped(ManualTimeSource::Mode::Manual));
        auto& time = Manual(rig);
        BusProbe pulses(notify::names::statusPulse);
        rig.Prime(0);
        rig.Arm(false); // conductor mode, idle
        ASSERT_TRUE(time.AdvanceBySeconds(2.0));
        EXPECT_TRUE(rig.GuiTicks().empty());
        EXPECT_EQ(rig.idleOffCalls.load(), 0);

        rig.clock->ConductBeat();
        ASSERT_TRUE(time.WaitForIdle());
        EXPECT_EQ(pulses.Count(), 1);
        EXPECT_EQ(rig.idleOffCalls.load(), 1);
        ASSERT_TRUE(time.AdvanceBySeconds(0.5));
        auto ticks = rig.GuiTicks();
        ASSERT_EQ(ticks.size(), 24u); // one click of a 4/4 bar: 24 MIDI clocks, then it waits
        EXPECT_EQ(ticks.back(), 460u);
        ASSERT_TRUE(time.AdvanceBySeconds(1.0));
        EXPECT_EQ(rig.GuiTicks().size(), 24u);

        // The second beat comes 1.5 s after the first: the next click fills 1.5 s.
        BusProbe actual(notify::names::reportActualTempo, true);
        const auto second = time.Now();
        rig.clock->ConductBeat();
        ASSERT_TRUE(time.AdvanceTo(second + 1400ms));
        EXPECT_LT(rig.GuiTicks().size(), 48u);
        ASSERT_TRUE(time.AdvanceTo(second + 1490ms));
        EXPECT_EQ(rig.GuiTicks().size(), 48u);
        EXPECT_EQ(pulses.Count(), 2);
        // Only the first beat leaves the idle state, so the count stays 1.
        EXPECT_EQ(rig.idleOffCalls.load(), 1);
        ASSERT_TRUE(actual.WaitFor(1));
        // 60 / 1.5 s between beats gives 40 quarters a minute.
        EXPECT_NEAR(actual.Values().front(), 40.0, 1e-6); // a quarter every 1.5 s
        rig.output->DisarmPlayback();
        // Beats while disarmed do nothing.
        rig.clock->DisarmPlayback();
        rig.clock->ConductBeat();
        EXPECT_EQ(pulses.Count(), 2);
    });
}

TEST(MidiOutputTest, ACaesuraInConductorModeHoldsUntilTheNextBeat)
{
    // The first beat plays ticks 0 to 460 and stops at the caesura at 480; the second beat plays
    // nothing, leaving the GUI at 460 and the output at 480, and the third resumes through the
    // next click, up to 460 + 480 = 940.
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        EngineRig rig(show, "1", Stepped(ManualTimeSource::Mode::Manual));
        auto& time = Manual(rig);
        BusProbe caesuras(notify::names::hit_caesura);
        rig.Prime(0);
        rig.Arm(false);
        // 0.5 / 24 is one MIDI clock's length at 120 bpm.
        rig.clock->SetCaesura(480, 0.5 / 24, 24);
        rig.clock->ConductBeat();
        ASSERT_TRUE(time.AdvanceBySeconds(1.0));
        rig.clock->ConductBeat(); // would play the second click, but it starts at the caesura
        ASSERT_TRUE(time.AdvanceBySeconds(1.0));
        EXPECT_EQ(rig.GuiTicks().back(), 460u);
        EXPECT_EQ(rig.output->GetTickIndex(), 480u);
        EXPECT_TRUE(caesuras.WaitFor(1));
        rig.clock->ConductBeat(); // resumes
        ASSERT_TRUE(time.AdvanceBySeconds(1.0));
        EXPECT_EQ(rig.GuiTicks().back(), 940u);
        rig.output->DisarmPlayback();
    });
}

TEST(MidiOutputTest, ACaesuraInAutopilotStopsTheOutputWhichReportsTheStop)
{
    // checkCaesura fires at tick 940 (about 0.98 s), so the run stops long before the 3 s advance
    // ends: the output stands at the next clock, 960, the GUI's last tick is 940, and a caesura
    // notification and no hanging notes are expected.
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        auto config = Stepped(ManualTimeSource::Mode::Manual);
        config.checkCaesura = [](unsigned int tick) { return tick == 940; };
        EngineRig rig(show, "1", config);
        auto& time = Manual(rig);
        BusProbe caesuras(notify::names::hit_caesura);
        rig.Play(0);
        ASSERT_TRUE(time.AdvanceBySeconds(3.0));
        ASSERT_TRUE(rig.WaitForStop());
        EXPECT_FALSE(rig.output->PlaybackIsActive());
        EXPECT_EQ(rig.output->GetTickIndex(), 960u);
        EXPECT_EQ(rig.GuiTicks().back(), 940u);
        EXPECT_TRUE(caesuras.WaitFor(1));
        EXPECT_TRUE(HangingNotes(rig.Recorded()).empty());
    });
}

TEST(MidiOutputTest, TheStoppedCallbackWaitsForThePlayerLockAndIsDroppedWhenThePlayerMovesOn)
{
    // While the test holds the player lock, the output reaches the song's end and stops but cannot
    // report it; once the lock is released the stop is reported, unless the player disarmed
    // meanwhile, in which case the report is dropped.
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        for (bool disarm : { false, true }) {
            EngineRig rig(show, "1", Stepped(ManualTimeSource::Mode::Manual));
            auto& time = Manual(rig);
            rig.Play(0);
            {
                std::lock_guard playerLock(rig.playerLock);
                time.AdvanceBy(
                    SecondsToDuration(10.0), 200ms); // reaches the end; the thread then waits for the lock
                std::this_thread::sleep_for(50ms);
                // The 50 ms sleep gives the output thread time to reach the song's end and block
                // on the lock.
                EXPECT_EQ(rig.StopCount(), 0);
                EXPECT_FALSE(rig.output->PlaybackIsActive());
                if (disarm) {
                    rig.output->DisarmPlayback(); // the player stops it itself meanwhile
                }
            }
            if (disarm) {
                std::this_thread::sleep_for(50ms);
                EXPECT_EQ(rig.StopCount(), 0);
            } else {
                EXPECT_TRUE(rig.WaitForStop());
            }
        }
    });
}

// The player's transport holds its lock while it primes and arms again; the
// output, stopped by itself and waiting for that lock to report the stop, must
// fill meanwhile instead of leaving the player to wait out the thread wait.
TEST(MidiOutputTest, APrimeUnderThePlayerLockIsFilledWhileTheOutputWaitsToReportItsStop)
{
    mivo::test::RunWithWatchdog(
        [] {
            const ShowData show = TempoChangeShow();
            for (bool armAgain : { false, true }) {
                SCOPED_TRACE(armAgain ? "armed again" : "primed only");
                auto config = Stepped(ManualTimeSource::Mode::Manual);
                config.options.threadWaitMilliseconds = 10000; // a stall would show as the timeout's message
                EngineRig rig(show, "1", config);
                auto& time = Manual(rig);
                rig.Play(0);
                std::size_t playedBefore = 0;
                {
                    std::lock_guard playerLock(rig.playerLock);
                    // To the end of the song; the thread then waits for the lock, so it never looks idle.
                    time.AdvanceBy(SecondsToDuration(10.0), 200ms);
                    // Polls for up to about 20 s, until the output has stopped by itself at the
                    // song's end.
                    for (int i = 0; i < 20000 && rig.output->PlaybackIsActive(); ++i) {
                        std::this_thread::sleep_for(1ms);
                    }
                    ASSERT_FALSE(rig.output->PlaybackIsActive());
                    EXPECT_EQ(rig.StopCount(), 0) << "the stop waits for the player lock";

                    // A timed-out prime writes a message containing priming to standard error (see
                    // ArmingWaitsAreBoundedWhenTheFillNeverReturns), so an empty match shows the
                    // fill ran while the output was still waiting for the lock.
                    testing::internal::CaptureStderr();
                    rig.Prime(960);
                    const std::string errors = testing::internal::GetCapturedStderr();
                    EXPECT_EQ(errors.find("priming"), std::string::npos) << errors;
                    // A feeder past 960 shows that buffers were filled from the seek position,
                    // while the output itself stays at 960.
                    EXPECT_GT(rig.feeder->GetTickIndex(), 960u) << "the buffers were filled from the seek";
                    EXPECT_EQ(rig.output->GetTickIndex(), 960u);
                    if (armAgain) {
                        // Counted here: the output plays on as soon as the lock goes.
                        playedBefore = rig.Recorded().size();
                        rig.Arm(true);
                    }
                }
                if (!armAgain) {
                    // The player did not move on: its stop still reaches it.
                    EXPECT_TRUE(rig.WaitForStop());
                    continue;
                }
                ASSERT_TRUE(time.AdvanceBySeconds(10.0));
                ASSERT_TRUE(rig.WaitForStop()) << "the second run ends by itself and reports it";
                const auto recorded = rig.Recorded();
                // Only the events after playedBefore belong to the second run.
                std::vector<RecordedEvent> replayed(
                    recorded.begin() + static_cast<long>(playedBefore), recorded.end());
                const auto firstOn = std::find_if(
                    replayed.begin(), replayed.end(), [](const RecordedEvent& e) { return e.IsNoteOn(); });
                ASSERT_NE(firstOn, replayed.end());
                // The drums' 38 at tick 960 is the first note to start at or after the primed
                // position.
                EXPECT_EQ(firstOn->data1, 38) << "the second run starts at the primed position";
                EXPECT_EQ(rig.StopCount(), 1) << "the first stop was dropped: the player moved on";
            }
        },
        std::chrono::seconds(60));
}

TEST(MidiOutputTest, TempoIsReportedOnTheBus)
{
    // At scale 0.5, the target tempo is reported as 120 × 0.5 = 60 and then, after the change at
    // tick 1920, as 80 × 0.5 = 40.
    mivo::test::RunWithWatchdog([] {
        const ShowData show = TempoChangeShow();
        BusProbe target(notify::names::reportTargetTempo, true);
        BusProbe actual(notify::names::reportActualTempo, true);
        EngineRig rig(show, "1", Stepped());
        rig.controls.SetTempoScale(0.5);
        rig.Play(0);
        ASSERT_TRUE(rig.WaitForStop());
        ASSERT_TRUE(target.WaitFor(2));
        const auto targets = target.Values();
        EXPECT_NEAR(targets[0], 60.0, 1e-6);
        EXPECT_NEAR(targets[1], 40.0, 1e-6);
        EXPECT_TRUE(actual.WaitFor(2));
    });
}

TEST(MidiOutputTest, ArmingWaitsAreBoundedWhenTheFillNeverReturns)
{
    // A bare output whose fill never returns until released, with a 100 ms thread wait; priming
    // must still end within 5 s and report priming on standard error.
    mivo::test::RunWithWatchdog([] {
        auto time = MakeManualTime(ManualTimeSource::Mode::Manual);
        StandardMidiClockImpl clock(time);
        std::atomic<bool> release { false };
        std::atomic<int> fills { 0 };
        std::recursive_mutex playerLock;
        MidiOutputWin32 output(
            output_kind::Recorder,
            [&](MidiBuffer& buffer) {
                ++fills;
                while (!release.load()) {
                    std::this_thread::sleep_for(1ms);
                }
                // Once released, the fill marks the buffer as holding data at tick 0, so the
                // output can go idle afterwards.
                buffer.SetTickIndex(0);
                buffer.SetHasData(true);
            },
            nullptr, nullptr, nullptr, nullptr, clock, &playerLock);
        MidiOutputOptions options;
        options.threadWaitMilliseconds = 100;
        options.realTimePriority = false;
        output.SetOptions(options);
        output.Initialize(output_kind::Recorder);

        testing::internal::CaptureStderr();
        const auto begin = std::chrono::steady_clock::now();
        {
            std::unique_lock lock(output.outputLock);
            output.PrimeBuffers(lock);
            // The lock is dropped between polls so the output thread can take it and finish the
            // prime.
            while (output.GetPrimeBuffersInProgress()) {
                lock.unlock();
                std::this_thread::sleep_for(1ms);
                lock.lock();
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("priming"), std::string::npos);
        // Releasing the stuck fill is what lets WaitUntilIdle succeed.
        release.store(true);
        EXPECT_TRUE(output.WaitUntilIdle());
    });
}

// An error met on the output thread reaches the error callback, on another
// thread, with the failure's own words; nothing goes to standard error.
TEST(MidiOutputTest, ErrorsOfTheOutputThreadReachTheErrorCallbackNotStandardError)
{
    // The fill throws; the error callback must get the prefixed message on a thread other than the
    // fill's, and standard error must stay empty.
    mivo::test::RunWithWatchdog([] {
        auto time = MakeManualTime(ManualTimeSource::Mode::Manual);
        StandardMidiClockImpl clock(time);
        std::recursive_mutex playerLock;
        // Atomic because it is written on the fill thread and read on the test thread.
        std::atomic<std::thread::id> fillThread {};
        MidiOutputWin32 output(
            output_kind::Recorder,
            [&](MidiBuffer&) {
                fillThread.store(std::this_thread::get_id());
                throw std::runtime_error("the song has no stream");
            },
            nullptr, nullptr, nullptr, nullptr, clock, &playerLock);
        std::mutex mutex;
        std::condition_variable said;
        std::vector<std::pair<std::string, std::thread::id>> errors;
        output.SetErrorCallback([&](const std::string& text) {
            std::lock_guard lock(mutex);
            errors.emplace_back(text, std::this_thread::get_id());
            said.notify_all();
        });
        MidiOutputOptions options;
        options.realTimePriority = false;
        output.SetOptions(options);
        output.Initialize(output_kind::Recorder);

        testing::internal::CaptureStderr();
        {
            std::unique_lock lock(output.outputLock);
            output.PrimeBuffers(lock);
        }
        {
            std::unique_lock lock(mutex);
            // The 10 s bound turns a missing report into a failure instead of a hang.
            ASSERT_TRUE(said.wait_for(lock, 10s, [&] { return !errors.empty(); }));
            EXPECT_EQ(errors[0].first, "filling a MIDI buffer failed: the song has no stream");
            EXPECT_NE(errors[0].second, fillThread.load()) << "not reported on the output thread";
        }
        EXPECT_TRUE(output.WaitUntilIdle());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    });
}

} // namespace
