// A show keeps its songs' events packed; a song's events are unpacked while it
// is played (or looked at) and let go of afterwards, and none of that changes
// a single event anyone gets.

#include "SongFixture.h"

#include <mivo_core/mivo_midi/PackedEvents.h>
#include <mivo_midi/MidiBuffer.h>
#include <mivo_midi/MidiStream.h>
#include <mivo_midi/MidiStreamCollection.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

using namespace mivo_midi;
using namespace mivo_midi::test;

namespace {

// One case of the packing table: what names the case in failure messages, events is what goes in,
// and packed says whether the test expects PackedBytes to be non-zero and smaller than the events
// as given.
struct Packing {
    const char* what;
    std::vector<MidiEvent> events;
    bool packed; // false: kept as given, since a MIDI file could not hold them
};

// Cases to be packed. Index 1 is also used by later tests as a packable run of ten events. The
// last three are ones a MIDI file cannot hold: a data byte above 127, a second data byte that a
// program change does not carry, or ticks that go backwards.
std::vector<Packing> Packings()
{
    return {
        { "nothing", {}, true },
        { "every kind, running status broken and resumed",
            { MidiEvent::ProgramChange(0, 3, 41), MidiEvent::ControlChange(0, 3, 7, 100),
                MidiEvent::NoteOn(0, 3, 60, 90), MidiEvent::NoteOn(0, 3, 64, 80),
                MidiEvent { 10, 0xA3, 60, 20 }, MidiEvent { 10, 0xD3, 33, 0 },
                MidiEvent::PitchBend(20, 3, -8192), MidiEvent::PitchBend(20, 3, 8191),
                MidiEvent::NoteOff(480, 3, 60, 64), MidiEvent::NoteOn(480, 3, 64, 0) },
            true },
        { "delta times of one to five bytes",
            { MidiEvent::NoteOn(127, 0, 1, 1), MidiEvent::NoteOn(128, 0, 2, 2),
                MidiEvent::NoteOn(128 + 16384, 0, 3, 3), MidiEvent::NoteOn(0x10000000u, 0, 4, 4),
                MidiEvent::NoteOn(0xFFFFFFFFu, 15, 127, 127) },
            true },
        { "a data byte above 127", { MidiEvent { 0, 0x90, 200, 10 } }, false },
        { "a second data byte on a program change", { MidiEvent { 0, 0xC0, 5, 9 } }, false },
        { "ticks out of order", { MidiEvent::NoteOn(10, 0, 60, 90), MidiEvent::NoteOff(5, 0, 60) }, false },
    };
}

// Each case must come back event for event with its count. PackedBytes is zero for an empty case
// or one kept as given; otherwise it must undercut the plain size, e.g. fewer than 10 *
// sizeof(MidiEvent) bytes for case 1.
TEST(PackedEventsTest, UnpacksExactlyWhatWasPacked)
{
    for (const Packing& c : Packings()) {
        const PackedEvents packed(c.events);
        EXPECT_EQ(packed.Count(), c.events.size()) << c.what;
        EXPECT_EQ(packed.Unpack().Get(), c.events) << c.what;
        EXPECT_EQ(packed.PackedBytes() > 0, c.packed && !c.events.empty()) << c.what;
        if (c.packed && !c.events.empty()) {
            EXPECT_LT(packed.PackedBytes(), c.events.size() * sizeof(MidiEvent)) << c.what;
        }
    }
}

// While any TrackEvents from Unpack is alive, IsUnpacked holds and every Unpack returns the same
// storage. Once the last holder leaves scope the copy is dropped, and a later Unpack rebuilds the
// same events.
TEST(PackedEventsTest, HoldersShareOneCopyThatGoesWithTheLastOfThem)
{
    const PackedEvents packed(Packings()[1].events);
    EXPECT_FALSE(packed.IsUnpacked());
    {
        const TrackEvents first = packed.Unpack();
        const TrackEvents second = packed.Unpack();
        EXPECT_EQ(first.data(), second.data());
        EXPECT_TRUE(packed.IsUnpacked());
    }
    EXPECT_FALSE(packed.IsUnpacked());
    EXPECT_EQ(packed.Unpack().Get(), Packings()[1].events);
}

// Threads asking at once all get the one unpacked copy, and the right events.
TEST(PackedEventsTest, ThreadsAskingAtOnceGetTheSameEvents)
{
    // 4000 events with rising ticks (a note on at i * 10, its off at i * 10 + 5, channels 0 to 15
    // and keys 0 to 127 in turn), so the whole run can be packed.
    std::vector<MidiEvent> events;
    for (std::uint32_t i = 0; i < 2000; ++i) {
        events.push_back(MidiEvent::NoteOn(i * 10, static_cast<int>(i % 16), static_cast<int>(i % 128), 90));
        events.push_back(MidiEvent::NoteOff(i * 10 + 5, static_cast<int>(i % 16), static_cast<int>(i % 128)));
    }
    const PackedEvents packed(events);
    // Twenty rounds, to give the race many chances; got is destroyed at the end of each round, so
    // no copy outlives the loop.
    for (int round = 0; round < 20; ++round) {
        constexpr int kThreads = 4;
        std::array<TrackEvents, kThreads> got;
        std::atomic<int> ready { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // A start barrier: each thread spins until all four have arrived, so the Unpack
                // calls overlap as closely as the scheduler allows.
                ++ready;
                while (ready.load() < kThreads) {
                    std::this_thread::yield();
                }
                got[static_cast<std::size_t>(t)] = packed.Unpack();
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        // Every thread must hold the same storage, not a copy unpacked by each of them.
        for (const TrackEvents& held : got) {
            EXPECT_EQ(held.data(), got[0].data());
        }
        EXPECT_EQ(got[0].Get(), events);
    }
    // Every holder is gone by now, so the shared copy must have been let go.
    EXPECT_FALSE(packed.IsUnpacked());
}

// Songs "1", "2" and "3" get base keys 48, 60 and 72 (number[0] - '1' gives 0, 1, 2). Each has a
// Piano track with a program and three notes and a Strings track with controller 7 and one long
// note an octave above the base.
ShowData ThreeSongShow()
{
    std::vector<SongData> songs;
    for (const char* number : { "1", "2", "3" }) {
        const int base = 48 + 12 * (number[0] - '1');
        songs.push_back(
            SongBuilder(number)
                .Track(TrackBuilder(1, "Piano", 0)
                           .Program(0, 5)
                           .Note(0, 480, base)
                           .Note(960, 480, base + 4)
                           .Note(1920, 480, base + 7))
                .Track(TrackBuilder(2, "Strings", 1).Controller(0, 7, 90).Note(480, 1920, base + 12))
                .Build());
    }
    return MakeShow(std::move(songs));
}

// True only if every track of the song has its events unpacked; a song without tracks would count
// as unpacked.
bool Unpacked(const ShowData& show, const char* number)
{
    for (const auto& [id, track] : show.GetSong(number).GetVoiceData()) {
        if (!track->AreEventsUnpacked()) {
            return false;
        }
    }
    return true;
}

// The parts of a buffered event that the tests compare; the defaulted == lets whole vectors be
// compared.
struct Played {
    unsigned tick;
    int status;
    int data1;
    int data2;
    friend bool operator==(const Played&, const Played&) = default;
};

// Seeks to from, queues the events up to to into a fresh buffer and sorts them, so two plays of
// the same range can be compared element by element.
std::vector<Played> PlayFrom(MidiStream& stream, unsigned from, unsigned to)
{
    MidiBuffer buffer;
    stream.Seek(from);
    stream.EnqueueInitialEvents(to, 0, buffer);
    buffer.SortEvents();
    std::vector<Played> out;
    for (const BufferEvent& e : buffer.GetEvents()) {
        out.push_back({ e.tick, e.status, e.data1, e.data2 });
    }
    return out;
}

// Only the two songs asked for last hold their events; the others are packed
// again, and a song asked for again plays as it did.
TEST(LazyEventsTest, ASongsEventsAreUnpackedWhileItIsPlayedAndLetGoOfAfter)
{
    const ShowData show = ThreeSongShow();
    MidiStreamCollection streams { show };
    // Building the collection must not unpack any song.
    EXPECT_FALSE(Unpacked(show, "1") || Unpacked(show, "2") || Unpacked(show, "3"));

    MidiStream& one = streams.GetMidiStream("1");
    EXPECT_TRUE(one.HasEvents());
    EXPECT_TRUE(Unpacked(show, "1"));
    const std::vector<Played> first = PlayFrom(one, 960, 3000);
    ASSERT_FALSE(first.empty());

    streams.GetMidiStream("2"); // an attacca's next song, say
    EXPECT_TRUE(Unpacked(show, "1"));
    EXPECT_TRUE(Unpacked(show, "2"));
    // A third song asked for lets go of the song asked for longest ago. The reference one stays
    // usable; it just holds no events until the song is asked for again.
    streams.GetMidiStream("3");
    EXPECT_FALSE(one.HasEvents());
    EXPECT_FALSE(Unpacked(show, "1"));
    EXPECT_TRUE(Unpacked(show, "3"));

    // Asking for song 1 again unpacks it anew and must play the same; now songs 3 and 1 are the
    // last two, so song 2 is packed again.
    EXPECT_EQ(PlayFrom(streams.GetMidiStream("1"), 960, 3000), first);
    EXPECT_FALSE(Unpacked(show, "2"));
}

// A stream let go of while a fill still holds it takes its events back at
// the position it had: nothing is skipped or played twice.
TEST(LazyEventsTest, AStreamReleasedMidSongCarriesOnWhereItWas)
{
    const ShowData show = ThreeSongShow();
    MidiStreamCollection streams { show };
    MidiStream& one = streams.GetMidiStream("1");

    // The whole range in one fill gives the count the split fill below must match.
    MidiBuffer whole;
    one.Seek(0);
    one.EnqueueInitialEvents(3000, 0, whole);
    const std::size_t all = whole.GetEventCount();

    MidiBuffer parts;
    one.Seek(0);
    // The same range in two fills, with the events let go between them; an equal count means
    // nothing was skipped or queued twice.
    one.EnqueueInitialEvents(1000, 0, parts);
    one.ReleaseEvents();
    EXPECT_FALSE(Unpacked(show, "1"));
    one.EnqueueEvents(3000, 0, parts, false);
    EXPECT_EQ(parts.GetEventCount(), all);
}

// A query on one song while another plays, from two threads at once, gets that
// song's own events.
TEST(LazyEventsTest, QueriesOnAnotherSongGetItsEventsWhileOneIsPlayed)
{
    const ShowData show = ThreeSongShow();
    std::vector<MidiEvent> expected;
    {
        // The expected events come from a separate show, so they do not depend on the unpacking
        // state of the show under test.
        const ShowData fresh = ThreeSongShow();
        expected = fresh.GetSong("3").GetVoiceData().at(1).GetEvents().Get();
    }
    MidiStreamCollection streams { show };
    streams.GetMidiStream("1");
    std::array<std::vector<MidiEvent>, 2> seen;
    // Alternates between songs 2 and 1 (i = 0 asks for "2"), so streams are let go and taken back
    // while the queries run.
    std::thread player([&] {
        for (int i = 0; i < 50; ++i) {
            streams.GetMidiStream(i % 2 ? "1" : "2");
        }
    });
    // Writes to alternating slots of seen, so each slot holds an answer from a different part of
    // the run.
    std::thread query([&] {
        for (int i = 0; i < 50; ++i) {
            seen[static_cast<std::size_t>(i % 2)] = show.GetSong("3").GetVoiceData().at(1).GetEvents().Get();
        }
    });
    player.join();
    query.join();
    EXPECT_EQ(seen[0], expected);
    EXPECT_EQ(seen[1], expected);
    // The query's unpacked copy goes with the temporary it was read from, so song 3 must be packed
    // again.
    EXPECT_FALSE(Unpacked(show, "3"));
}

} // namespace
