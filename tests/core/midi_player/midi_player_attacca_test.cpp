// An attacca: the song runs straight on into the next one. The next song is
// read ahead of the boundary, so the fill that reaches the boundary reads no
// changelog; an edit made before the boundary is still heard, and a change of
// key made around the boundary is heard from the next MIDI clock (or from the
// next song's start, when that has been prepared but not yet heard).

#include "PlayedNotes.h"
#include "SteppedPlayerRig.h"

#include <mivo_core/mivo_ext/ActiveChangeLog.h>

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <optional>
#include <ostream>
#include <thread>

using namespace midi_player_test;
using mivo_midi::RecordedEvent;
using show_control_test::ChangeLogBuilder;
using TimePoint = mivo_midi::TimeSource::TimePoint;
using namespace std::chrono_literals;

namespace {

// Song 1 plays its last four eighths (pitches 58 to 61), then song 2 from its
// start (pitch 62 on): pitch p sounds at (p - 58) * 250 ms.
constexpr unsigned int kFromTick = 28 * show_control_test::kEighth;
constexpr int kFromPitch = show_control_test::kFirstPitch + 28;
constexpr auto kBoundary = 1000ms;

using Note = PlayedNote;

TimePoint NextClock(TimePoint start, TimePoint t)
{
    const auto clocks = (t - start + kClock - std::chrono::nanoseconds(1)) / kClock;
    return start + clocks * kClock;
}

// Every eighth once, in order across the boundary, at its time, released;
// `pitchShift` is added to the eighths of song 2 (an edit of song 2).
void ExpectSeamless(const std::vector<Note>& notes, TimePoint start, std::size_t count, int pitchShift = 0)
{
    ASSERT_GE(notes.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const int shift = i < 4 ? 0 : pitchShift;
        EXPECT_EQ(notes[i].pitch, kFromPitch + static_cast<int>(i) + shift);
        EXPECT_TRUE(Near(notes[i].on, start + 250ms * i)) << Ms(notes[i].on - start) << " ms";
        EXPECT_LE(notes[i].late, 1ms) << Ms(notes[i].late) << " ms late";
        EXPECT_TRUE(notes[i].off.has_value()) << "left sounding";
    }
}

class MidiPlayerAttacca : public ::testing::TestWithParam<bool> { };

TEST_P(MidiPlayerAttacca, RunsIntoTheNextSongWithEveryEighthAtItsTime)
{
    SteppedPlayerRig rig(GetParam(), ChangeLogBuilder().Attacca("1", 1).Build(), 2);
    const TimePoint start = rig.Play(kFromTick);
    rig.Run(3s);
    EXPECT_EQ(rig.player->GetActiveSongNumber().Get(), "2");
    ExpectSeamless(StopAndTakeNotes(rig), start, 12);
}

TEST_P(MidiPlayerAttacca, TheNextSongIsPreparedAheadOfTheBoundary)
{
    SteppedPlayerRig rig(GetParam(), ChangeLogBuilder().Attacca("1", 1).Build(), 2);
    rig.Play(kFromTick);
    rig.Run(100ms);
    std::optional<std::string> next;
    ASSERT_TRUE(rig.player->control->GetPreparedSongAfter("1", next));
    EXPECT_EQ(next, "2");
    EXPECT_EQ(rig.player->control->songsPrepared.load(), 1);
    rig.Run(1500ms);
    // Swapped in at the boundary: nothing was read again.
    EXPECT_EQ(rig.player->control->songsPrepared.load(), 1);
    EXPECT_EQ(rig.player->GetActiveSongNumber().Get(), "2");
}

// The changelog is held by a writer from before the boundary until well after
// it: the fill that reaches the boundary does not wait for it, and song 2
// starts at its time. (Every step waits for the preparing thread too: a fill
// that waited for the writer would never let the engine settle.)
TEST_P(MidiPlayerAttacca, TheBoundaryReadsNoChangeLog)
{
    SteppedPlayerRig rig(GetParam(), ChangeLogBuilder().Attacca("1", 1).Build(), 2);
    const TimePoint start = rig.Play(kFromTick);
    rig.RunUntil(start + kBoundary - 200ms);
    std::promise<void> taken;
    std::promise<void> release;
    std::thread writer([&] {
        mivo_ext::ActiveChangeLogExclusive lock;
        taken.set_value();
        release.get_future().wait();
    });
    taken.get_future().wait();
    rig.RunUntil(start + kBoundary + 400ms);
    release.set_value();
    writer.join();
    rig.Run(400ms);
    ExpectSeamless(StopAndTakeNotes(rig), start, 8);
}

// Song 2 is prepared, then its edits change before the boundary (a cut of its
// first four eighths): the boundary plays the new edits.
TEST_P(MidiPlayerAttacca, AnEditOfTheNextSongBeforeTheBoundaryIsHeard)
{
    SteppedPlayerRig rig(GetParam(), ChangeLogBuilder().Attacca("1", 1).Build(), 2);
    const TimePoint start = rig.Play(kFromTick);
    rig.Run(300ms);
    ASSERT_EQ(rig.player->control->songsPrepared.load(), 1);
    PrepareForTestPlayer(rig.show, ChangeLogBuilder().Attacca("1", 1).Cut(0, 4 * 240, "2").Build());
    rig.Run(100ms);
    std::optional<std::string> next;
    // Prepared again ahead of the boundary, with the edit.
    EXPECT_TRUE(rig.player->control->GetPreparedSongAfter("1", next));
    EXPECT_EQ(rig.player->control->songsPrepared.load(), 2);
    rig.Run(1600ms);
    ExpectSeamless(StopAndTakeNotes(rig), start, 8, 4);
}

// A change of key around the boundary (song 2 starts 1 s in): before it is
// heard but after it was prepared, the new key holds from song 2's start;
// after it, from the next MIDI clock. The note sounding through the change is
// released there.
struct KeyCase {
    const char* name;
    std::chrono::milliseconds at;
};

void PrintTo(const KeyCase& keyCase, std::ostream* out)
{
    *out << keyCase.name;
}

class MidiPlayerAttaccaKey : public ::testing::TestWithParam<std::tuple<bool, KeyCase>> { };

TEST_P(MidiPlayerAttaccaKey, AKeyChangeAroundTheBoundaryIsHeardAtOnce)
{
    const auto [sendingThread, keyCase] = GetParam();
    SteppedPlayerRig rig(sendingThread, ChangeLogBuilder().Attacca("1", 1).Build(), 2);
    const TimePoint start = rig.Play(kFromTick);
    rig.RunUntil(start + keyCase.at);
    rig.player->SetTransposition(5);
    const TimePoint heard = NextClock(start, start + keyCase.at);
    rig.Run(1500ms);
    const std::vector<Note> notes = StopAndTakeNotes(rig);
    ASSERT_GE(notes.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const int key = notes[i].on < heard ? 0 : 5;
        EXPECT_EQ(notes[i].pitch, kFromPitch + static_cast<int>(i) + key) << "at " << Ms(notes[i].on - start);
        EXPECT_TRUE(Near(notes[i].on, start + 250ms * i)) << Ms(notes[i].on - start) << " ms";
        ASSERT_TRUE(notes[i].off.has_value()) << "left sounding";
        if (notes[i].on<heard&& * notes[i].off> heard) {
            EXPECT_TRUE(Near(*notes[i].off, heard)) << "released at " << Ms(*notes[i].off - start) << " ms";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, MidiPlayerAttacca, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "SendingThread" : "Inline"; });

INSTANTIATE_TEST_SUITE_P(Threads, MidiPlayerAttaccaKey,
    ::testing::Combine(::testing::Values(true, false),
        ::testing::Values(KeyCase { "PreparedNotHeard", 900ms }, KeyCase { "JustHeard", 1060ms },
            KeyCase { "HeardAClockAgo", 1020ms }, KeyCase { "AtTheEighthAfter", 1120ms })),
    [](const ::testing::TestParamInfo<std::tuple<bool, KeyCase>>& info) {
        return std::string(std::get<0>(info.param) ? "SendingThread" : "Inline") + "_"
            + std::get<1>(info.param).name;
    });

} // namespace
