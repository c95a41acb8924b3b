// What the output applies as it sends, not as it prepares: the click level and
// the mutes reach events that were prepared before the change, on a clock with a
// sending thread as on one without.

#include "EngineRig.h"
#include "SongFixture.h"
#include "SteppedTime.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;

namespace {

constexpr unsigned short kPiano = 1;
constexpr unsigned short kClickTrack = 50;
constexpr int kClickNote = 76;
constexpr unsigned int kEighth = 240; // 250 ms at 120 bpm
constexpr int kSongProgram = 3;

constexpr double kClockSeconds = 1.0 / 48;

// A piano note on every quarter for four seconds at 120 bpm, each held 458 ms.
ShowData PianoShow()
{
    TrackBuilder piano(kPiano, "Piano", 0);
    piano.Program(0, kSongProgram);
    for (unsigned int tick = 0; tick < 3840; tick += 480) {
        piano.Note(tick, 440, 60 + static_cast<int>(tick / 480));
    }
    std::vector<SongData> songs;
    songs.push_back(SongBuilder("1").Tempo(0, 120).Meter(0, 4, 4, 24).Track(piano).EndTick(3840).Build());
    return MakeShow(std::move(songs));
}

// The rig on stepped time: with the output's sending thread (time it takes for
// real time) or without (the output sends itself).
class LiveMix : public ::testing::TestWithParam<bool> {
protected:
    using TimePoint = TimeSource::TimePoint;

    LiveMix()
    {
        if (GetParam()) {
            stepped_ = std::make_shared<SteppedTime>();
        } else {
            manual_ = std::make_shared<ManualTimeSource>();
        }
    }

    EngineRig::Config Config() const
    {
        EngineRig::Config config;
        config.time = stepped_ ? std::shared_ptr<TimeSource>(stepped_) : manual_;
        config.options.spinMicroseconds = 0; // stepped time never moves under a spinning thread
        config.options.realTimePriority = false;
        // A click on every eighth, 10 ticks long, as the show control adds them.
        config.afterFill = [](MidiBuffer& buffer) {
            const unsigned int tick = buffer.GetTickIndex();
            if (buffer.GetHasData() && !buffer.GetIsLastBuffer() && tick % kEighth == 0) {
                buffer.AddClick(tick, kClickTrack, 0x99, kClickNote, 100);
                buffer.AddClick(tick + 10, kClickTrack, 0x89, kClickNote, 0);
            }
        };
        return config;
    }

    TimePoint Now() const { return stepped_ ? stepped_->Now() : manual_->Now(); }

    // Plays the song to its end from `start` on.
    void PlayToEnd(EngineRig& rig, TimePoint start)
    {
        RunUntil(start + 4300ms);
        ASSERT_TRUE(rig.WaitForStop());
    }

    // Plays the song from its start to its end, making each change once its
    // time after the start has come; returns when each was made.
    std::vector<TimePoint> PlayWithChanges(EngineRig& rig,
        const std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>>& changes)
    {
        std::vector<TimePoint> madeAt;
        const TimePoint start = Now();
        rig.Play(0);
        for (const auto& [after, change] : changes) {
            RunUntil(start + after);
            madeAt.push_back(Now());
            change();
        }
        PlayToEnd(rig, start);
        return madeAt;
    }

    // When the song's first tick sounded.
    static TimePoint Origin(const std::vector<RecordedEvent>& events)
    {
        for (const RecordedEvent& e : events) {
            if (e.IsNoteOn()) {
                return e.scheduled;
            }
        }
        ADD_FAILURE() << "nothing sounded";
        return {};
    }

    void RunUntil(TimePoint until)
    {
        while (Now() < until) {
            const auto step = std::min<TimeSource::Duration>(500us, until - Now());
            ASSERT_TRUE(stepped_ ? stepped_->AdvanceBy(step) : manual_->AdvanceBy(step))
                << "the engine did not settle";
        }
    }

    std::shared_ptr<SteppedTime> stepped_;
    std::shared_ptr<ManualTimeSource> manual_;
};

TEST_P(LiveMix, TheClickLevelIsHeardFromTheNextClickOn)
{
    mivo::test::RunWithWatchdog([&] {
        const ShowData show = PianoShow();
        EngineRig rig(show, "1", Config());
        ASSERT_EQ(rig.output->HasSendingThread(), GetParam());
        // Each change comes 100 ms before a click that is prepared already.
        PlayWithChanges(rig,
            { { 1400ms, [&] { rig.output->SetClickLevel(0.5); } },
                { 2400ms, [&] { rig.output->SetClickLevel(0.0); } },
                { 3400ms, [&] { rig.output->SetClickLevel(1.0); } } });

        const auto events = rig.Recorded();
        const TimePoint origin = Origin(events);
        std::vector<std::pair<double, int>> clicks; // (seconds, velocity)
        int offs = 0;
        for (const RecordedEvent& e : events) {
            if (e.trackId != kClickTrack) {
                continue;
            }
            if (e.IsNoteOn()) {
                clicks.emplace_back(DurationToSeconds(e.scheduled - origin), e.data2);
            } else if (e.IsNoteOff()) {
                ++offs;
            }
        }
        const std::vector<std::pair<double, int>> expected { { 0.0, 100 }, { 0.25, 100 }, { 0.5, 100 },
            { 0.75, 100 }, { 1.0, 100 }, { 1.25, 100 }, { 1.5, 50 }, { 1.75, 50 }, { 2.0, 50 }, { 2.25, 50 },
            { 3.5, 100 }, { 3.75, 100 } };
        ASSERT_EQ(clicks.size(), expected.size());
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            EXPECT_NEAR(clicks[i].first, expected[i].first, 1e-6) << i;
            EXPECT_EQ(clicks[i].second, expected[i].second) << "at " << clicks[i].first << " s";
        }
        // A click kept silent sends no note-off either.
        EXPECT_EQ(offs, static_cast<int>(clicks.size()));
        EXPECT_TRUE(HangingNotes(events).empty());
    });
}

TEST_P(LiveMix, AMutedTracksPreparedNotesDoNotStartAndItsSoundingNoteGoesOffAtOnce)
{
    mivo::test::RunWithWatchdog([&] {
        const ShowData show = PianoShow();
        EngineRig rig(show, "1", Config());
        // The piano's note of 1 s sounds until 1.458 s; the one of 1.5 s is prepared.
        const auto madeAt = PlayWithChanges(rig,
            { { 1400ms,
                  [&] {
                      rig.output->SetTrackMuted(kPiano, true);
                      EXPECT_TRUE(rig.output->IsTrackMuted(kPiano));
                  } },
                { 2400ms, [&] {
                     rig.output->SetMutedTracks({ { kPiano, false } });
                     EXPECT_FALSE(rig.output->IsTrackMuted(kPiano));
                 } } });
        const TimePoint mutedAt = madeAt[0];

        const auto events = rig.Recorded();
        const TimePoint origin = Origin(events);
        std::vector<double> ons;
        std::vector<double> offs62;
        for (const RecordedEvent& e : events) {
            if (e.trackId != kPiano) {
                continue;
            }
            const double at = DurationToSeconds(e.scheduled - origin);
            if (e.IsNoteOn()) {
                ons.push_back(at);
            } else if (e.IsNoteOff() && e.data1 == 62) {
                offs62.push_back(at);
            }
        }
        // The note sounding at the mute goes off within the clock, once.
        ASSERT_EQ(offs62.size(), 1u);
        const double muted = DurationToSeconds(mutedAt - origin);
        EXPECT_GE(offs62[0], muted - 1e-6);
        EXPECT_LE(offs62[0], muted + kClockSeconds);
        const std::vector<double> expected { 0.0, 0.5, 1.0, 2.5, 3.0, 3.5 };
        ASSERT_EQ(ons.size(), expected.size());
        for (std::size_t i = 0; i < ons.size(); ++i) {
            EXPECT_NEAR(ons[i], expected[i], 1e-6) << i;
        }
        EXPECT_TRUE(HangingNotes(events).empty());
    });
}

// The mixer's program for a track is heard at once, and so is the song's own
// when the mixer hands the track back; another program of the mixer's replaces
// its first without the song's sounding in between.
TEST_P(LiveMix, AProgramOfTheMixerAndTheHandBackToTheSongsAreHeardAtOnce)
{
    mivo::test::RunWithWatchdog([&] {
        const ShowData show = PianoShow();
        EngineRig rig(show, "1", Config());
        const auto madeAt = PlayWithChanges(rig,
            { { 1400ms,
                  [&] {
                      rig.output->SetAllTracksProgramId({ { kPiano, 40 } });
                  } },
                { 2000ms,
                    [&] {
                        rig.output->SetAllTracksProgramId({ { kPiano, 41 } });
                    } },
                { 2600ms, [&] { rig.output->SetAllTracksProgramId({}); } } });

        const auto events = rig.Recorded();
        std::vector<std::pair<TimePoint, int>> programs;
        for (const RecordedEvent& e : events) {
            if (e.status == 0xC0) {
                programs.emplace_back(e.scheduled, e.data1);
            }
        }
        ASSERT_EQ(programs.size(), 4u);
        EXPECT_EQ(programs[0].second, kSongProgram);
        const std::pair<TimePoint, int> expected[]
            = { { madeAt[0], 40 }, { madeAt[1], 41 }, { madeAt[2], kSongProgram } };
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(programs[i + 1].second, expected[i].second) << i;
            EXPECT_GE(programs[i + 1].first, expected[i].first) << i;
            EXPECT_LE(DurationToSeconds(programs[i + 1].first - expected[i].first), kClockSeconds) << i;
        }
    });
}

// A cue on every quarter is told when its tick sounds, with the note there (never
// before it), and a cue a stop dropped before its tick sounded is told only when
// it sounds after the restart.
TEST_P(LiveMix, ACueIsToldWhenItsTickSoundsAndNeverForAStopThatDroppedIt)
{
    mivo::test::RunWithWatchdog([&] {
        const ShowData show = PianoShow();
        EngineRig::Config config = Config();
        config.afterFill = [clicks = config.afterFill](MidiBuffer& buffer) {
            clicks(buffer);
            const unsigned int tick = buffer.GetTickIndex();
            if (buffer.GetHasData() && !buffer.GetIsLastBuffer() && tick % 480 == 0) {
                buffer.AddCue(tick, tick / 480 + 1);
            }
        };
        std::mutex mutex;
        std::vector<std::pair<std::uint32_t, TimePoint>> told;
        config.cueSounded = [&](std::uint32_t cue) {
            std::lock_guard lock(mutex);
            told.emplace_back(cue, Now());
        };
        EngineRig rig(show, "1", config);
        const TimePoint start = Now();
        rig.Play(0);
        RunUntil(start + 1400ms); // the quarter of 1.5 s is prepared
        rig.output->DisarmPlayback();
        rig.clock->DisarmPlayback();
        ASSERT_TRUE(rig.output->WaitUntilIdle());
        rig.Play(1440);
        PlayToEnd(rig, Now() - 1500ms);
        ASSERT_TRUE(rig.output->WaitUntilIdle());
        // The notifier thread tells a threaded output's cues: wait for the last.
        for (int i = 0; i < 2000; ++i) {
            std::lock_guard lock(mutex);
            if (!told.empty() && told.back().first == 8) {
                break;
            }
            std::this_thread::sleep_for(1ms);
        }

        std::vector<TimePoint> notes; // the piano's note-ons, a quarter apart
        for (const RecordedEvent& e : rig.Recorded()) {
            if (e.trackId == kPiano && e.IsNoteOn()) {
                notes.push_back(e.actual);
            }
        }
        std::lock_guard lock(mutex);
        ASSERT_EQ(told.size(), 8u);
        ASSERT_EQ(notes.size(), 8u);
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].first, i + 1);
            EXPECT_GE(told[i].second, notes[i]) << "told before its note, cue " << i + 1;
            if (!GetParam()) {
                // The thread that sends tells it at once. (With a sending thread the
                // notifier thread does, in real time, while this test steps the time
                // on: how close it comes is measured in real time, by bench/midi.)
                EXPECT_EQ(told[i].second, notes[i]) << "cue " << i + 1;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(SendingThread, LiveMix, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Inline"; });

} // namespace
