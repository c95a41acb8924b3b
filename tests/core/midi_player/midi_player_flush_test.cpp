// Changes of what plays made while playing (tempo, transposition, reloaded
// edits) are heard from the next MIDI clock on, not once the look-ahead the
// output prepared with the old values has played out: every note that sounds is
// released, none is doubled or left out.

#include "PlayedNotes.h"
#include "SteppedPlayerRig.h"

#include <mivo_core/mivo_ext/ActiveChangeLog.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

using namespace midi_player_test;
using mivo_midi::RecordedEvent;
using TimePoint = mivo_midi::TimeSource::TimePoint;
using namespace std::chrono_literals;

namespace {

constexpr int kFirstPitch = 30;
// The change comes 1.3 s in: the note of the sixth eighth (pitch 35) sounds
// until 1.375 s, the next starts at 1.5 s, and both are within what the output
// has prepared (a look-ahead of 150 ms and the buffers filled after it).
constexpr auto kChangeAt = 1300ms;

using Note = PlayedNote;

// Plays on for `length`, stops, and returns the notes heard; none was started
// again while it sounded.
std::vector<Note> PlayOnAndStop(SteppedPlayerRig& rig, std::chrono::milliseconds length)
{
    rig.Run(length);
    return StopAndTakeNotes(rig);
}

// With the output's sending thread (a real clock) and without (a render).
class MidiPlayerFlush : public ::testing::TestWithParam<bool> { };

// The first MIDI clock at or after `t` of a run that started at `start`.
TimePoint NextClock(TimePoint start, TimePoint t)
{
    const auto clocks = (t - start + kClock - std::chrono::nanoseconds(1)) / kClock;
    return start + clocks * kClock;
}

// Plays from the song's start (`start`) to kChangeAt and makes `change` there;
// returns the first clock after it.
TimePoint ChangeWhilePlaying(
    SteppedPlayerRig& rig, TimePoint& start, const std::function<void(TestPlayer&)>& change)
{
    start = rig.Play();
    rig.RunUntil(start + kChangeAt);
    change(*rig.player);
    return NextClock(start, start + kChangeAt);
}

TEST_P(MidiPlayerFlush, ATranspositionIsHeardFromTheNextClockOn)
{
    SteppedPlayerRig rig(GetParam());
    TimePoint start;
    const TimePoint heard = ChangeWhilePlaying(rig, start, [](TestPlayer& p) { p.SetTransposition(5); });
    // Again just before an eighth (2.5 s) that the output has prepared already.
    const TimePoint again = start + 2450ms;
    rig.RunUntil(again);
    rig.player->SetTransposition(2);
    const TimePoint heardAgain = NextClock(start, again);
    const std::vector<Note> notes = PlayOnAndStop(rig, 500ms);
    // Every eighth once, in the key that holds when it starts.
    ASSERT_EQ(notes.size(), 12u);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        const int pitch = kFirstPitch + static_cast<int>(i);
        const int key = notes[i].on < heard - 1us ? 0 : notes[i].on < heardAgain - 1us ? 5 : 2;
        EXPECT_TRUE(Near(notes[i].on, start + 250ms * i)) << Ms(notes[i].on - start) << " ms";
        EXPECT_EQ(notes[i].pitch, pitch + key) << "at " << Ms(notes[i].on - start) << " ms";
        ASSERT_TRUE(notes[i].off.has_value()) << "left sounding";
    }
    // The note sounding through the change is released at the first clock after it.
    EXPECT_TRUE(Near(*notes[5].off, heard)) << Ms(*notes[5].off - start) << " ms";
}

TEST_P(MidiPlayerFlush, ATempoChangeIsHeardFromTheNextClockOn)
{
    SteppedPlayerRig rig(GetParam());
    TimePoint start;
    const TimePoint heard = ChangeWhilePlaying(rig, start, [](TestPlayer& p) { p.SetTempoScale(2.0); });
    const std::vector<Note> notes = PlayOnAndStop(rig, 1500ms);
    // After the change a clock lasts half as long: an eighth is 125 ms.
    const auto half = kClock / 2;
    auto at = [&](unsigned int tick) {
        const unsigned int clock = tick / 20;
        const auto clocksBefore = (heard - start) / kClock;
        if (clock <= clocksBefore) {
            return start + clock * kClock;
        }
        return heard + (clock - clocksBefore) * half;
    };
    ASSERT_GE(notes.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[i].pitch, kFirstPitch + static_cast<int>(i));
        const auto expected = at(static_cast<unsigned int>(i) * 240);
        EXPECT_TRUE(Near(notes[i].on, expected))
            << "at " << Ms(notes[i].on - start) << " ms, not " << Ms(expected - start) << " ms";
        ASSERT_TRUE(notes[i].off.has_value()) << "left sounding";
        const auto expectedOff = at(static_cast<unsigned int>(i) * 240 + 120);
        EXPECT_TRUE(Near(*notes[i].off, expectedOff))
            << "off at " << Ms(*notes[i].off - start) << " ms, not " << Ms(expectedOff - start) << " ms";
    }
}

TEST_P(MidiPlayerFlush, ReloadedEditsAreHeardFromTheNextClockOn)
{
    SteppedPlayerRig rig(GetParam());
    TimePoint start;
    const TimePoint heard = ChangeWhilePlaying(rig, start, [](TestPlayer& p) {
        // A cut of the song's second quarter: the song starts again with the new
        // edits (a reload restarts it) at the next clock.
        auto changelog
            = std::make_shared<CL::ChangeLog>(show_control_test::ChangeLogBuilder().Cut(480, 960).Build());
        changelog->SetShowSong("1", 0);
        mivo_ext::SetActiveChangeLog(changelog);
        p.ReloadChangeLog();
    });
    const std::vector<Note> notes = PlayOnAndStop(rig, 1000ms);
    ASSERT_GE(notes.size(), 9u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(notes[i].pitch, kFirstPitch + static_cast<int>(i));
        ASSERT_TRUE(notes[i].off.has_value()) << "left sounding";
    }
    EXPECT_TRUE(Near(*notes[5].off, heard)) << Ms(*notes[5].off - start) << " ms";
    // From the start again, at once, without the cut quarter (pitches 32 and 33).
    EXPECT_EQ(notes[6].pitch, kFirstPitch);
    EXPECT_TRUE(Near(notes[6].on, heard)) << Ms(notes[6].on - start) << " ms";
    EXPECT_EQ(notes[7].pitch, kFirstPitch + 1);
    EXPECT_EQ(notes[8].pitch, kFirstPitch + 4);
    for (const Note& note : notes) {
        EXPECT_TRUE(note.off.has_value()) << note.pitch << " left sounding";
    }
}

TEST_P(MidiPlayerFlush, ASeekIsHeardFromTheNextClockOn)
{
    SteppedPlayerRig rig(GetParam());
    TimePoint start;
    const TimePoint heard = ChangeWhilePlaying(rig, start, [](TestPlayer& p) { p.Seek(12 * 240); });
    const std::vector<Note> notes = PlayOnAndStop(rig, 600ms);
    ASSERT_GE(notes.size(), 9u);
    EXPECT_EQ(notes[5].pitch, kFirstPitch + 5);
    // Silenced at once (a seek does), at the next clock at the latest.
    ASSERT_TRUE(notes[5].off.has_value());
    EXPECT_LE(*notes[5].off, heard + 1us) << Ms(*notes[5].off - start) << " ms";
    EXPECT_EQ(notes[6].pitch, kFirstPitch + 12);
    EXPECT_TRUE(Near(notes[6].on, heard)) << Ms(notes[6].on - start) << " ms";
    EXPECT_EQ(notes[7].pitch, kFirstPitch + 13);
    for (const Note& note : notes) {
        EXPECT_TRUE(note.off.has_value()) << note.pitch << " left sounding";
    }
}

// The output has prepared the start of the next song (attacca) when the key
// changes: the fill position cannot go back across the song change, so what was
// prepared plays out; the next song still starts at its start and every eighth
// sounds once, in order.
TEST_P(MidiPlayerFlush, AKeyChangeWhileTheNextSongIsPreparedKeepsTheSongsInOrder)
{
    SteppedPlayerRig rig(GetParam(), show_control_test::ChangeLogBuilder().Attacca("1", 1).Build(), 2);
    // Two eighths before the end of song 1 (pitches 60 and 61), then song 2 from 62.
    const TimePoint start = rig.Play(30 * 240);
    rig.RunUntil(start + 400ms);
    rig.player->SetTransposition(5);
    const std::vector<Note> notes = PlayOnAndStop(rig, 1500ms);
    ASSERT_GE(notes.size(), 6u);
    int key = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        const int pitch = kFirstPitch + 30 + static_cast<int>(i);
        if (notes[i].pitch == pitch + 5) {
            key = 5;
        }
        EXPECT_EQ(notes[i].pitch, pitch + key) << "at " << Ms(notes[i].on - start) << " ms";
        EXPECT_TRUE(Near(notes[i].on, start + 250ms * i)) << Ms(notes[i].on - start) << " ms";
        EXPECT_TRUE(notes[i].off.has_value()) << "left sounding";
    }
    EXPECT_EQ(key, 5) << "the new key was never heard";
}

INSTANTIATE_TEST_SUITE_P(Threads, MidiPlayerFlush, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "SendingThread" : "Inline"; });

} // namespace
