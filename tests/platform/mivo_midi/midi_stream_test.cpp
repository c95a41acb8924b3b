/*
 * Checks MidiStream and MidiStreamCollection on small songs built with SongBuilder: each test
 * seeks a stream, enqueues events up to a tick into a MidiBuffer and reads them back, sorted, as
 * Msg records or raw BufferEvents. Mutes are set on the collection and reach every stream it
 * holds, while user programs are set on one stream. Sounding replays the note-ons and note-offs a
 * test collected to find notes that were started and never ended. Every stream is sought before
 * its first enqueue.
 */
#include "SongFixture.h"

#include <mivo_midi/MidiStream.h>
#include <mivo_midi/MidiStreamCollection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace mivo_midi;
using namespace mivo_midi::test;

namespace {

// Track ids, used by TrackBuilder and by the collection's mute calls; the channels are separate:
// piano 0, drums 9, soprano 1.
constexpr unsigned short kPiano = 1;
constexpr unsigned short kDrums = 2;
constexpr unsigned short kVoice = 3;

// Song "1": piano gets program 5 and volume 90 (controller 7) at tick 0, then program 40 at 1920,
// with notes 60 at 0 (ending at 960), 64 at 1920 and 67 at 3840. Drums play 36 at 0 (ending at
// 100) and 38 at 1920. Soprano gets program 52 and note 72 from 480 to 2880. Song "2" has one
// piano note, 48 at 0.
ShowData TwoSongShow()
{
    SongData one = SongBuilder("1")
                       .Track(TrackBuilder(kPiano, "Piano", 0)
                                  .Program(0, 5)
                                  .Controller(0, 7, 90)
                                  .Note(0, 960, 60)
                                  .Program(1920, 40)
                                  .Note(1920, 480, 64)
                                  .Note(3840, 480, 67))
                       .Track(TrackBuilder(kDrums, "Drums", 9).Note(0, 100, 36).Note(1920, 100, 38))
                       .Track(TrackBuilder(kVoice, "Soprano", 1).Program(0, 52).Note(480, 2400, 72))
                       .Build();
    SongData two = SongBuilder("2").Track(TrackBuilder(kPiano, "Piano", 0).Note(0, 480, 48)).Build();
    std::vector<SongData> songs;
    songs.push_back(std::move(one));
    songs.push_back(std::move(two));
    return MakeShow(std::move(songs));
}

// A plain copy of the BufferEvent fields the checks compare, so expectations are written as bare
// ints.
struct Msg {
    int status;
    int d1;
    int d2;
    bool immediate;
    unsigned tick;
};

std::vector<Msg> Messages(MidiBuffer& buffer)
{
    // Sorts the buffer in place, so the caller's buffer is reordered and the result follows the
    // sorted order.
    buffer.SortEvents();
    std::vector<Msg> out;
    for (const BufferEvent& e : buffer.GetEvents()) {
        out.push_back({ e.status, e.data1, e.data2, e.immediate, e.tick });
    }
    return out;
}

// Notes (channel, pitch) that a list of messages leaves sounding.
std::set<std::pair<int, int>> Sounding(
    const std::vector<Msg>& messages, std::set<std::pair<int, int>> sounding = {})
{
    // A note-on with velocity 0 counts as a release, as in MIDI; for example on(0,60,100) then
    // on(0,60,0) leaves the set empty. The seed carries notes left sounding by an earlier buffer.
    for (const Msg& m : messages) {
        const int kind = m.status & 0xF0;
        const auto key = std::make_pair(m.status & 0x0F, m.d1);
        if (kind == 0x90 && m.d2 > 0) {
            sounding.insert(key);
        } else if (kind == 0x80 || kind == 0x90) {
            sounding.erase(key);
        }
    }
    return sounding;
}

// Members are initialised in declaration order: the show before the collection built from it, the
// collection before the reference into it.
class MidiStreamTest : public ::testing::Test {
protected:
    ShowData show = TwoSongShow();
    MidiStreamCollection streams { show };
    MidiStream& stream = streams.GetMidiStream("1");
};

TEST_F(MidiStreamTest, EnqueuesTheEventsUpToTheTickInOrder)
{
    MidiBuffer buffer;
    stream.Seek(0);
    // The events at tick 0 are programs 5 and 52, volume 90 and notes 60 and 36: five in all, so
    // after sorting the first note-on sits at index 3.
    stream.EnqueueInitialEvents(1, 0, buffer);
    const auto first = Messages(buffer);
    // Nothing to chase at the start; the tick 0 events with programs and
    // controllers before the notes.
    ASSERT_EQ(first.size(), 5u);
    auto firstNoteOn
        = std::find_if(first.begin(), first.end(), [](const Msg& m) { return (m.status & 0xF0) == 0x90; });
    EXPECT_EQ(firstNoteOn - first.begin(), 3);
    EXPECT_TRUE(
        std::all_of(firstNoteOn, first.end(), [](const Msg& m) { return (m.status & 0xF0) == 0x90; }));
    EXPECT_EQ(stream.GetTickIndex(), 1u);

    buffer.Clear();
    // From tick 1 up to 481 only the drum's release at 100 (0x89) and the soprano's start at 480
    // (0x91) fall due; the piano's 60 runs until 960.
    stream.EnqueueEvents(481, 0, buffer, false);
    const auto next = Messages(buffer);
    // Drum off at 100, soprano on at 480.
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].status, 0x89);
    EXPECT_EQ(next[1].status, 0x91);
    EXPECT_EQ(next[1].tick, 480u);
}

TEST_F(MidiStreamTest, TranspositionNeverAppliesToTheDrumChannel)
{
    struct Case {
        signed char transposition;
        int piano;
        int drum;
    };
    // The piano note moves by the transposition (60+3=63, 60-5=55), while the channel-9 drum stays
    // at 36 in every case.
    for (const Case& c : { Case { 0, 60, 36 }, Case { 3, 63, 36 }, Case { -5, 55, 36 } }) {
        MidiBuffer buffer;
        stream.Seek(0);
        stream.EnqueueInitialEvents(1, c.transposition, buffer);
        std::map<int, int> noteOnByChannel;
        for (const Msg& m : Messages(buffer)) {
            if ((m.status & 0xF0) == 0x90 && m.d2 > 0) {
                noteOnByChannel[m.status & 0x0F] = m.d1;
            }
        }
        EXPECT_EQ(noteOnByChannel[0], c.piano) << int(c.transposition);
        EXPECT_EQ(noteOnByChannel[9], c.drum) << int(c.transposition);
        buffer.Clear();
        // Releases what the iteration started so that the next iteration begins silent; this
        // buffer is not checked.
        stream.AllNotesOff(0, buffer);
    }
}

TEST_F(MidiStreamTest, NotesSoundingAtAJumpSeekOrTranspositionChangeAreReleasedWithTheirOwnPitch)
{
    MidiBuffer buffer;
    stream.Seek(0);
    // Up to 500 with +2: piano 60 sounds as 62 and soprano 72 as 74; the drum's 36 has already
    // ended at 100.
    stream.EnqueueInitialEvents(500, 2, buffer);
    std::vector<Msg> played = Messages(buffer);
    EXPECT_EQ(Sounding(played), (std::set<std::pair<int, int>> { { 0, 62 }, { 1, 74 } }));

    // Change of key: released in the old key at the start of the buffer.
    buffer.Clear();
    // With the transposition now 5, the notes still sounding are released at their old pitches, 62
    // and 74, and marked immediate, so a release at 67 or 79 would leave them hanging.
    stream.EnqueueEvents(1000, 5, buffer, true);
    const std::vector<Msg> afterChange = Messages(buffer);
    EXPECT_TRUE(std::any_of(afterChange.begin(), afterChange.end(),
        [](const Msg& m) { return m.immediate && m.status == 0x80 && m.d1 == 62; }));
    EXPECT_TRUE(std::any_of(afterChange.begin(), afterChange.end(),
        [](const Msg& m) { return m.immediate && m.status == 0x81 && m.d1 == 74; }));
    played.insert(played.end(), afterChange.begin(), afterChange.end());
    EXPECT_TRUE(Sounding(played).empty());

    // A seek releases what sounds before anything else goes out.
    buffer.Clear();
    stream.Seek(1900);
    // Sets up a sounding note at a transposed pitch; the seek to 3000 then has to release 69, not
    // 64, before anything else.
    stream.EnqueueEvents(1921, 5, buffer, false); // piano 64 -> 69 on at 1920
    buffer.Clear();
    stream.Seek(3000);
    stream.EnqueueEvents(3001, 5, buffer, false);
    const std::vector<Msg> afterSeek = Messages(buffer);
    ASSERT_FALSE(afterSeek.empty());
    EXPECT_TRUE(afterSeek.front().immediate);
    EXPECT_EQ(afterSeek.front().status, 0x80);
    EXPECT_EQ(afterSeek.front().d1, 69);

    // Jumped: released, and the state at the target chased (program 5 and the
    // volume from tick 0), then the target's own program change.
    buffer.Clear();
    stream.Seek(1920);
    // After the seek back to 1920 the state in force there is resent as immediate (program 5,
    // volume 90 from tick 0), while the program 40 that falls due at 1920 stays a timed event.
    stream.EnqueueEventsWithPersistence(1921, 0, 0, buffer, true);
    const std::vector<Msg> afterJump = Messages(buffer);
    EXPECT_TRUE(std::any_of(afterJump.begin(), afterJump.end(),
        [](const Msg& m) { return m.immediate && m.status == 0xC0 && m.d1 == 5; }));
    EXPECT_TRUE(std::any_of(afterJump.begin(), afterJump.end(),
        [](const Msg& m) { return m.immediate && m.status == 0xB0 && m.d1 == 7 && m.d2 == 90; }));
    EXPECT_TRUE(std::any_of(afterJump.begin(), afterJump.end(),
        [](const Msg& m) { return !m.immediate && m.status == 0xC0 && m.d1 == 40; }));
}

TEST_F(MidiStreamTest, EveryStartedNoteIsReleasedThroughSeeksTranspositionsAndMutes)
{
    // A random walk of operations; whatever the stream starts it must end.
    std::vector<Msg> all;
    MidiBuffer buffer;
    stream.Seek(0);
    stream.EnqueueInitialEvents(20, 0, buffer);
    auto take = [&] {
        auto m = Messages(buffer);
        all.insert(all.end(), m.begin(), m.end());
        buffer.Clear();
    };
    take();
    unsigned tick = 20;
    // Every seventh step seeks to step*137 mod 4000 (step 2 to 274, step 9 to 1233) and the tick
    // jumps with it; every step advances 20 ticks, the transposition cycles 0, 1, 2 and every
    // eleventh step sets the last flag. Mutes alternate by parity, so step 4 mutes the soprano and
    // step 5 unmutes the piano: mutes and unmutes need not pair up.
    for (int step = 0; step < 300; ++step) {
        switch (step % 7) {
        case 2:
            stream.Seek((step * 137) % 4000);
            tick = (step * 137) % 4000;
            break;
        case 4:
            streams.MuteTrack(step % 2 ? kPiano : kVoice);
            break;
        case 5:
            streams.UnmuteTrack(step % 2 ? kPiano : kVoice);
            break;
        default:
            break;
        }
        tick += 20;
        stream.EnqueueEvents(tick, static_cast<signed char>(step % 3), buffer, step % 11 == 0);
        take();
    }
    // Ends what still sounds, so the check catches only notes whose release the stream lost.
    stream.AllNotesOff(0, buffer);
    take();
    EXPECT_TRUE(Sounding(all).empty());
}

TEST_F(MidiStreamTest, MutedTracksAreSilencedAndSoundAgainWhenUnmuted)
{
    MidiBuffer buffer;
    stream.Seek(0);
    stream.EnqueueInitialEvents(500, 0, buffer); // soprano on at 480
    buffer.Clear();
    // Muting goes through the collection yet affects stream "1": the next enqueue holds a single
    // release of the soprano's 72 (0x81) and nothing else between 500 and 520.
    streams.MuteTrack(kVoice);
    stream.EnqueueEvents(520, 0, buffer, false);
    const auto muted = Messages(buffer);
    ASSERT_EQ(muted.size(), 1u);
    EXPECT_EQ(muted[0].status, 0x81);
    EXPECT_EQ(muted[0].d1, 72);

    // Its later notes stay silent; other tracks play.
    stream.Seek(0);
    buffer.Clear();
    stream.EnqueueEvents(600, 0, buffer, false);
    for (const Msg& m : Messages(buffer)) {
        EXPECT_FALSE((m.status & 0x0F) == 1 && (m.status & 0xF0) == 0x90 && m.d2 > 0);
    }
    streams.UnmuteTrack(kVoice);
    stream.Seek(0);
    buffer.Clear();
    stream.EnqueueEvents(600, 0, buffer, false);
    const auto unmuted = Messages(buffer);
    EXPECT_TRUE(std::any_of(unmuted.begin(), unmuted.end(), [](const Msg& m) { return m.status == 0x91; }));
}

TEST_F(MidiStreamTest, UserProgramsReplaceTheSongsAndFollowingTheSongRestoresThem)
{
    // The user program 20 replaces the piano's song program 40 due at 1920; no other channel-0
    // program goes out.
    stream.SetUserProgramChange(kPiano, 20);
    MidiBuffer buffer;
    stream.Seek(1900);
    stream.EnqueueEvents(1921, 0, buffer, false);
    auto msgs = Messages(buffer);
    EXPECT_TRUE(
        std::any_of(msgs.begin(), msgs.end(), [](const Msg& m) { return m.status == 0xC0 && m.d1 == 20; }));
    EXPECT_FALSE(
        std::any_of(msgs.begin(), msgs.end(), [](const Msg& m) { return m.status == 0xC0 && m.d1 != 20; }));

    // No song program falls between 1921 and 1940, so the 40 seen here is the song's current
    // program sent again once the stream follows the song.
    stream.FollowMidiProgramChanges();
    buffer.Clear();
    stream.EnqueueEvents(1940, 0, buffer, false);
    msgs = Messages(buffer);
    EXPECT_TRUE(
        std::any_of(msgs.begin(), msgs.end(), [](const Msg& m) { return m.status == 0xC0 && m.d1 == 40; }));

    // Only the soprano gets a user program (7 on 0xC1); the piano is back on the song, so its
    // program 5 at tick 0 goes out.
    stream.SetUserProgramChanges({ { kVoice, 7 } });
    stream.Seek(0);
    buffer.Clear();
    stream.EnqueueEvents(1, 0, buffer, false);
    msgs = Messages(buffer);
    EXPECT_TRUE(
        std::any_of(msgs.begin(), msgs.end(), [](const Msg& m) { return m.status == 0xC1 && m.d1 == 7; }));
    EXPECT_TRUE(
        std::any_of(msgs.begin(), msgs.end(), [](const Msg& m) { return m.status == 0xC0 && m.d1 == 5; }));
}

TEST_F(MidiStreamTest, TrackNamesAndStreamsBySongNumber)
{
    EXPECT_EQ(stream.GetTrackNamesByTrackId(),
        (std::map<unsigned short, std::string> {
            { kPiano, "Piano" }, { kDrums, "Drums" }, { kVoice, "Soprano" } }));
    EXPECT_TRUE(streams.HasMidiStream("2"));
    // An unknown song number throws rather than returning an empty stream.
    EXPECT_THROW(streams.GetMidiStream("3"), std::out_of_range);
    streams.SetMutedTracks({ { kPiano, true }, { kVoice, false } });
    EXPECT_TRUE(streams.IsTrackMuted(kPiano));
    EXPECT_FALSE(streams.IsTrackMuted(kVoice));
    // An empty map unmutes the tracks muted before.
    streams.SetMutedTracks({});
    EXPECT_FALSE(streams.IsTrackMuted(kPiano));
}

TEST_F(MidiStreamTest, AttaccaBuffersReleaseTheOldSongAndStartTheNewWithItsState)
{
    MidiBuffer buffer;
    stream.Seek(0);
    stream.EnqueueInitialEvents(500, 0, buffer);
    buffer.Clear();
    MidiStream& next = streams.GetMidiStream("2");
    next.Seek(0);
    // At 500 piano 60 and soprano 72 sound; the seed passes them to Sounding, so only song 2's
    // note 48 may remain after the old stream's release and the attacca start.
    stream.AllNotesOff(0, buffer);
    next.EnqueueAttacca(20, 0, buffer);
    const auto msgs = Messages(buffer);
    EXPECT_EQ(Sounding(msgs, { { 0, 60 }, { 1, 72 } }), (std::set<std::pair<int, int>> { { 0, 48 } }));
}

// Tracks meet on ticks and share a channel: play order is by tick, then by
// track id, each track in its own order, and a seek lands between the ticks of
// every track at once, with the later of two tied controllers chased.
TEST(MidiStreamOrderTest, TracksMergeByTickThenTrackAndSeeksCutEveryTrackAtTheTick)
{
    // Events: flute 5 (volume plus two notes), oboe 6, horn 3, piccolo 3, which makes 17, each
    // note counting as an on and an off.
    std::vector<SongData> songs;
    songs.push_back(
        SongBuilder("1")
            .Track(TrackBuilder(1, "Flute", 0).Controller(960, 7, 50).Note(0, 480, 72).Note(960, 480, 74))
            .Track(TrackBuilder(2, "Oboe", 2).Note(0, 240, 65).Note(240, 720, 67).Note(960, 960, 69))
            .Track(TrackBuilder(3, "Horn", 3).Controller(0, 10, 20).Note(480, 960, 55))
            .Track(TrackBuilder(4, "Piccolo", 0).Controller(960, 7, 80).Note(1440, 480, 84))
            .Build());
    const ShowData show = MakeShow(std::move(songs));
    MidiStreamCollection streams { show };
    MidiStream& stream = streams.GetMidiStream("1");
    EXPECT_EQ(stream.GetEventCount(), 17u);

    MidiBuffer buffer;
    stream.Seek(0);
    stream.EnqueueInitialEvents(4000, 0, buffer);
    std::vector<BufferEvent> played = buffer.GetEvents();
    // The sequence field gives the order in which the stream enqueued events, which is what the
    // tick-then-track check needs.
    std::sort(played.begin(), played.end(),
        [](const BufferEvent& a, const BufferEvent& b) { return a.sequence < b.sequence; });
    ASSERT_EQ(played.size(), 17u);
    for (std::size_t i = 1; i < played.size(); ++i) {
        const auto before = std::make_pair(played[i - 1].tick, played[i - 1].trackId);
        EXPECT_LE(before, std::make_pair(played[i].tick, played[i].trackId)) << "at " << i;
    }

    // A seek to a tick: the events before it are behind the read position (the
    // notes they started never sounded, so their ends are dropped), the rest of
    // every track ahead; the later of the two tied volumes is what is chased.
    struct Case {
        unsigned seek;
        std::vector<int> chasedVolumes;
        std::vector<std::pair<unsigned, int>> timed;
    };
    // At 960 everything at 960 lies ahead: notes 74 and 69, both volumes, the flute's release of
    // 74 at 1440 and the piccolo's 84. Notes started before 960 (oboe 67, horn 55) lose their
    // releases. At 961 the two volumes at 960 are behind; track 4's 80 follows track 1's 50, so 80
    // is chased, and the release of 74 is dropped.
    const std::vector<Case> cases {
        { 960, {},
            { { 960, 0x90 }, { 960, 0x92 }, { 960, 0xB0 }, { 960, 0xB0 }, { 1440, 0x80 }, { 1440, 0x90 } } },
        { 961, { 80 }, { { 1440, 0x90 } } },
    };
    for (const Case& c : cases) {
        buffer.Clear();
        stream.Seek(c.seek);
        stream.EnqueueInitialEvents(1441, 0, buffer);
        std::vector<int> volumes;
        std::vector<std::pair<unsigned, int>> timed;
        for (const BufferEvent& e : buffer.GetEvents()) {
            if (e.immediate && e.Kind() == 0xB0 && e.data1 == 7) {
                volumes.push_back(e.data2);
            } else if (!e.immediate) {
                timed.emplace_back(e.tick, e.status);
            }
        }
        std::sort(timed.begin(), timed.end());
        EXPECT_EQ(volumes, c.chasedVolumes) << "seek " << c.seek;
        EXPECT_EQ(timed, c.timed) << "seek " << c.seek;
    }
}

// A song of more tracks than a byte can number plays in tick order too.
TEST(MidiStreamOrderTest, ASongOfThreeHundredTracksPlaysInTickOrder)
{
    // Track t starts at (300-t)*10, so track 300 plays at 0 and track 1 at 2990, and ids pass 255.
    constexpr int kTracks = 300;
    SongBuilder song("1");
    for (int t = 1; t <= kTracks; ++t) {
        // Later tracks play earlier: play order is not the tracks' order.
        const auto start = static_cast<std::uint32_t>((kTracks - t) * 10);
        song.Track(TrackBuilder(static_cast<unsigned short>(t), "T" + std::to_string(t), t % 16)
                       .Note(start, 5, 40 + t % 40));
    }
    std::vector<SongData> songs;
    songs.push_back(song.Build());
    const ShowData show = MakeShow(std::move(songs));
    MidiStreamCollection streams { show };
    MidiStream& stream = streams.GetMidiStream("1");
    EXPECT_EQ(stream.GetEventCount(), 2u * kTracks);

    MidiBuffer buffer(4 * kTracks);
    // Tracks 1 to 150 start at or after 1500; track 151's note ends at 1495, before the seek, so
    // the stream plays 150 note-ons and 150 releases.
    stream.Seek(1500); // track 150's note starts here
    stream.EnqueueInitialEvents(kTracks * 10, 0, buffer);
    std::vector<BufferEvent> played = buffer.GetEvents();
    std::sort(played.begin(), played.end(),
        [](const BufferEvent& a, const BufferEvent& b) { return a.sequence < b.sequence; });
    ASSERT_EQ(played.size(), 2u * 150);
    for (std::size_t i = 0; i < played.size(); ++i) {
        const BufferEvent& e = played[i];
        // Events come in pairs per track: index 0 is track 150's note-on at 1500, index 1 its
        // release at 1505, index 2 track 149's note-on at 1510.
        EXPECT_EQ(e.trackId, 150 - i / 2) << "at " << i;
        EXPECT_EQ(e.tick, 1500 + (i / 2) * 10 + (i % 2) * 5) << "at " << i;
    }
}

} // namespace
