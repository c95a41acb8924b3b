// The mixer's mutes and solos made while playing are heard within one MIDI
// clock, not once the look-ahead the output prepared before them has played:
// the notes a silenced track has sounding go off, the notes of it already
// prepared do not start, the other tracks play on untouched, and once the track
// is heard again its next note sounds. No note is doubled, left hanging or
// released without having sounded.

#include "PlayedNotes.h"
#include "SteppedPlayerRig.h"

#include <SongFixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace midi_player_test;
using mivo_midi::RecordedEvent;
using TimePoint = mivo_midi::TimeSource::TimePoint;
using namespace std::chrono_literals;

namespace {

// Three tracks on channels 1 to 3, a note on every eighth (250 ms at 120 bpm):
// track 1's hold 220 ticks (229 ms), so one sounds through most of each eighth;
// the others' half an eighth.
constexpr unsigned short kTracks = 3;
constexpr unsigned int kEighth = 240;
constexpr int kEighths = 16;

int PitchOf(unsigned short track, int eighth)
{
    return 20 * track + eighth;
}

mivo_midi::ShowData ThreeTrackShow()
{
    mivo_midi::test::SongBuilder song("1");
    song.Tempo(0, 120).Meter(0, 4, 4, 24).EndTick(kEighths * kEighth);
    for (unsigned short track = 1; track <= kTracks; ++track) {
        mivo_midi::test::TrackBuilder builder(track, "Track " + std::to_string(track), track - 1);
        for (int eighth = 0; eighth < kEighths; ++eighth) {
            builder.Note(static_cast<std::uint32_t>(eighth) * kEighth, track == 1 ? 220 : kEighth / 2,
                PitchOf(track, eighth));
        }
        song.Track(builder);
    }
    std::vector<mivo_midi::SongData> songs;
    songs.push_back(song.Build());
    return mivo_midi::test::MakeShow(std::move(songs));
}

using Note = PlayedNote;

// The notes of each track as they sounded. `faults` counts a note started again
// while it sounds and a note-off where nothing sounds.
std::map<unsigned short, std::vector<Note>> NotesByTrack(
    const std::vector<RecordedEvent>& events, int& faults)
{
    std::map<unsigned short, std::vector<Note>> notes;
    std::map<std::pair<int, int>, std::pair<unsigned short, std::size_t>> sounding;
    faults = 0;
    for (const RecordedEvent& e : events) {
        const auto key = std::make_pair(static_cast<int>(e.Channel()), static_cast<int>(e.data1));
        if (e.IsNoteOn()) {
            faults += sounding.count(key) != 0 ? 1 : 0;
            auto& list = notes[e.trackId];
            sounding[key] = { e.trackId, list.size() };
            list.push_back({ e.data1, e.scheduled, std::nullopt });
        } else if (e.IsNoteOff()) {
            auto it = sounding.find(key);
            if (it == sounding.end()) {
                ++faults;
                continue;
            }
            notes[it->second.first][it->second.second].off = e.scheduled;
            sounding.erase(it);
        }
    }
    return notes;
}

// The change comes while track 1's note of the sixth eighth sounds (1250 ms to
// 1479 ms) and the seventh's (1500 ms) is prepared already; it is undone just
// before the eleventh (2500 ms), also prepared by then.
constexpr auto kSilenceAt = 1400ms;
constexpr auto kBackAt = 2400ms;
constexpr int kSoundingEighth = 5;
constexpr int kFirstBack = 10;

using Change = std::function<void(TestPlayer&)>;

// Plays the show, silences tracks at kSilenceAt and brings them back at
// kBackAt; returns the start and the notes heard, by track.
std::map<unsigned short, std::vector<Note>> PlayWithChanges(
    bool sendingThread, const Change& silence, const Change& back, TimePoint& start)
{
    SteppedPlayerRig rig(ThreeTrackShow(), sendingThread);
    start = rig.Play();
    rig.RunUntil(start + kSilenceAt);
    silence(*rig.player);
    rig.RunUntil(start + kBackAt);
    back(*rig.player);
    rig.RunUntil(start + kEighths * 250ms + 100ms);
    rig.player->Stop();
    rig.Run(50ms);
    int faults = 0;
    auto notes = NotesByTrack(rig.Recorded(), faults);
    EXPECT_EQ(faults, 0) << "a note doubled, or an off without a note";
    return notes;
}

// `track` was silenced over [kSilenceAt, kBackAt): its sounding note went off
// within one clock, none started meanwhile, and it plays on from the first
// eighth after.
void ExpectSilencedMeanwhile(const std::vector<Note>& notes, TimePoint start)
{
    ASSERT_GE(notes.size(), 2u);
    for (const Note& note : notes) {
        ASSERT_TRUE(note.off.has_value()) << note.pitch << " left sounding";
        EXPECT_FALSE(note.on > start + kSilenceAt && note.on < start + kBackAt)
            << note.pitch << " started while silenced, at " << Ms(note.on - start) << " ms";
    }
    const auto sounding = std::find_if(
        notes.begin(), notes.end(), [](const Note& n) { return n.pitch % 20 == kSoundingEighth; });
    if (sounding != notes.end() && sounding->off && *sounding->off > start + kSilenceAt - 1us) {
        EXPECT_LE(*sounding->off - (start + kSilenceAt), kClock)
            << "released at " << Ms(*sounding->off - start) << " ms";
    }
    const auto firstBack
        = std::find_if(notes.begin(), notes.end(), [&](const Note& n) { return n.on > start + kSilenceAt; });
    ASSERT_NE(firstBack, notes.end()) << "not heard again";
    EXPECT_EQ(firstBack->pitch % 20, kFirstBack);
    EXPECT_TRUE(Near(firstBack->on, start + kFirstBack * 250ms)) << Ms(firstBack->on - start) << " ms";
}

// Every eighth of the track, on time and as long as the song has it.
void ExpectUntouched(const std::vector<Note>& notes, unsigned short track, TimePoint start)
{
    ASSERT_EQ(notes.size(), static_cast<std::size_t>(kEighths));
    for (int eighth = 0; eighth < kEighths; ++eighth) {
        SCOPED_TRACE(eighth);
        const Note& note = notes[static_cast<std::size_t>(eighth)];
        EXPECT_EQ(note.pitch, PitchOf(track, eighth));
        EXPECT_TRUE(Near(note.on, start + eighth * 250ms)) << Ms(note.on - start) << " ms";
        ASSERT_TRUE(note.off.has_value());
        EXPECT_TRUE(Near(*note.off, note.on + 125ms)) << Ms(*note.off - start) << " ms";
    }
}

// With the output's sending thread (a real clock) and without (a render).
class MidiPlayerMute : public ::testing::TestWithParam<bool> { };

TEST_P(MidiPlayerMute, AMuteIsHeardWithinOneClockAndAnUnmuteFromTheTracksNextNote)
{
    TimePoint start;
    auto notes = PlayWithChanges(
        GetParam(), [](TestPlayer& p) { p.SetTrackIsMuted(1, true); },
        [](TestPlayer& p) { p.SetTrackIsMuted(1, false); }, start);
    SCOPED_TRACE("track 1");
    ExpectSilencedMeanwhile(notes[1], start);
    // Muted while it sounded: released within the clock, not at its own end.
    const Note& sounding = notes[1][kSoundingEighth];
    ASSERT_EQ(sounding.pitch, PitchOf(1, kSoundingEighth));
    EXPECT_GE(*sounding.off, start + kSilenceAt);
    EXPECT_LE(*sounding.off - (start + kSilenceAt), kClock) << Ms(*sounding.off - start) << " ms";
    ExpectUntouched(notes[2], 2, start);
    ExpectUntouched(notes[3], 3, start);
}

TEST_P(MidiPlayerMute, ASoloSilencesTheOtherTracksWithinOneClockAndItsEndBringsThemBack)
{
    // As the mixer sends a solo of track 2: every other track muted by it.
    TimePoint start;
    auto notes = PlayWithChanges(
        GetParam(),
        [](TestPlayer& p) {
            p.SetMutedTracks({ { 1, true }, { 2, false }, { 3, true } });
        },
        [](TestPlayer& p) {
            p.SetMutedTracks({ { 1, false }, { 2, false }, { 3, false } });
        },
        start);
    for (unsigned short track : { 1, 3 }) {
        SCOPED_TRACE(track);
        ExpectSilencedMeanwhile(notes[track], start);
    }
    EXPECT_LE(*notes[1][kSoundingEighth].off - (start + kSilenceAt), kClock);
    ExpectUntouched(notes[2], 2, start);
}

TEST_P(MidiPlayerMute, AMuteAndUnmuteWithinOneNoteLeavesNothingHangingNorDoubled)
{
    // Track 1's sixth note sounds through both: it goes off at the mute and
    // does not come back (only notes that start after the unmute do).
    TimePoint start;
    auto notes = PlayWithChanges(
        GetParam(),
        [](TestPlayer& p) {
            p.SetTrackIsMuted(1, true);
            p.SetTrackIsMuted(1, false);
            p.SetTrackIsMuted(1, true);
        },
        [](TestPlayer& p) { p.SetTrackIsMuted(1, false); }, start);
    ExpectSilencedMeanwhile(notes[1], start);
    EXPECT_EQ(notes[1].size(), static_cast<std::size_t>(kEighths - (kFirstBack - kSoundingEighth - 1)));
}

INSTANTIATE_TEST_SUITE_P(SendingThread, MidiPlayerMute, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Inline"; });

} // namespace
