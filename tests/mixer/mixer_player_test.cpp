/*
 * Drives a mixer attached to a player built for a test show, and checks which mix messages the
 * output sends and which tracks sound. The fixture builds the rig and the mixer, loads song 1 and
 * settles. Tests then play a beat so that the output knows every track's channel, apply mixer
 * changes, and read the recorder through Take, which settles and clears so that each read sees
 * only the events since the previous one. MixMessages and TracksHeard reduce those events to mix
 * messages and to the tracks that played notes. A table of MixCase rows runs as one parameterised
 * test, and separate tests cover song loads, an attacca advance, values set before a track first
 * sounds, program reports to the GUI, and the click volume.
 */
#include "MixerTestShow.h"

#include <Watchdog.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi_app_core/BellwynMixer.h>
#include <mivo_player_core/mivo_audio/VolumeType.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace mixer_test;

namespace {

// What the output sent of the mix, in order: "vol 1:100" (control change 7),
// "pan 3:10" (control change 10), "prog 2:40" (program change), by track.
std::vector<std::string> MixMessages(const std::vector<mivo_midi::RecordedEvent>& events)
{
    // Keeps the events' order and drops every event other than these three; e.g. track 1, kind
    // 0xB0, data1 7, data2 100 becomes "vol 1:100".
    std::vector<std::string> messages;
    for (const auto& e : events) {
        const std::string track = std::to_string(e.trackId) + ":";
        if (e.Kind() == 0xB0 && e.data1 == 7) {
            messages.push_back("vol " + track + std::to_string(e.data2));
        } else if (e.Kind() == 0xB0 && e.data1 == 10) {
            messages.push_back("pan " + track + std::to_string(e.data2));
        } else if (e.Kind() == 0xC0) {
            // A program change carries its program in data1.
            messages.push_back("prog " + track + std::to_string(e.data1));
        }
    }
    return messages;
}

std::set<int> TracksHeard(const std::vector<mivo_midi::RecordedEvent>& events)
{
    // A set, so each track counts once however many notes it played; note-offs are ignored.
    std::set<int> tracks;
    for (const auto& e : events) {
        if (e.IsNoteOn()) {
            tracks.insert(e.trackId);
        }
    }
    return tracks;
}

// The mixer window's solo: the other tracks are muted by solo while any
// track is soloed.
void Solo(BellwynMixer& mixer, unsigned short trackId, bool soloed)
{
    // Soloing alone only marks the track; the mutes of the other tracks come from the two loops
    // below.
    mixer.SetTrackIsSoloed(trackId, soloed);
    // The first pass must see every track of the active song before any solo-mute is set; e.g.
    // soloing 3 among tracks 1, 2 and 3 marks 1 and 2 as muted by solo and clears 3.
    bool anySolo = false;
    for (const auto& [id, name] : mixer.GetTrackNamesByTrackId()) {
        anySolo = anySolo || mixer.GetTrackIsSoloed(id);
    }
    for (const auto& [id, name] : mixer.GetTrackNamesByTrackId()) {
        mixer.SetTrackIsMutedByOtherSolo(id, !mixer.GetTrackIsSoloed(id) && anySolo);
    }
}

using MixerOp = std::function<void(BellwynMixer&)>;

struct MixCase {
    const char* name;
    MixerOp before; // applied and forgotten before the change
    MixerOp change;
    std::vector<std::string> sent; // what the change makes the output send at once
    std::set<int> heard; // tracks that sound when playing goes on
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const MixCase& c)
{
    return out << c.name;
}

// Used by rows that need no preparation.
const MixerOp nothing = [](BellwynMixer&) {};

// MixShow: tracks 1 "Piano" and 3 "Bass" sound, track 2 "Alto" is a voice and
// starts muted.
const MixCase kCases[] = {
    { "VolumeOfAnAudibleTrackGoesOutAtOnce", nothing, [](auto& m) { m.SetTrackVolume(1, 100); },
        { "vol 1:100" }, { 1, 3 } },
    { "VolumeOfAMutedTrackIsOnlyStored", nothing, [](auto& m) { m.SetTrackVolume(2, 100); }, {}, { 1, 3 } },
    { "Pan", nothing, [](auto& m) { m.SetTrackPan(3, 10); }, { "pan 3:10" }, { 1, 3 } },
    { "Program", nothing, [](auto& m) { m.SetTrackProgramId(1, 40); }, { "prog 1:40" }, { 1, 3 } },
    { "ProgramOfAMutedTrackIsOnlyStored", nothing, [](auto& m) { m.SetTrackProgramId(2, 40); }, {},
        { 1, 3 } },
    { "UnmutingSendsVolumePanAndProgram",
        [](auto& m) {
            // Values set on muted track 2 are only stored, so the unmute below sends all three of
            // them.
            m.SetTrackVolume(2, 100);
            m.SetTrackPan(2, 20);
            m.SetTrackProgramId(2, 40);
        },
        [](auto& m) { m.SetTrackIsMuted(2, false); }, { "vol 2:100", "pan 2:20", "prog 2:40" }, { 1, 2, 3 } },
    { "UnmutingWithoutAnOwnProgramSendsVolumeAndPan", nothing, [](auto& m) { m.SetTrackIsMuted(2, false); },
        { "vol 2:90", "pan 2:64" }, { 1, 2, 3 } },
    { "MutingSilencesTheTrack", nothing, [](auto& m) { m.SetTrackIsMuted(1, true); }, {}, { 3 } },
    { "ASoloAloneChangesNothing", nothing, [](auto& m) { m.SetTrackIsSoloed(3, true); }, {}, { 1, 3 } },
    // The soloed track is released from any solo mute, so its own mix goes out again.
    { "ASoloMutesTheOthers", nothing, [](auto& m) { Solo(m, 3, true); }, { "vol 3:90", "pan 3:64" }, { 3 } },
    { "ReleasingTheSoloBringsTheOthersBackWithTheirMix",
        [](auto& m) {
            // Track 1's volume of 70 is stored before the solo, so releasing the solo must send 70
            // rather than the default.
            m.SetTrackVolume(1, 70);
            Solo(m, 3, true);
        },
        [](auto& m) { Solo(m, 3, false); }, { "vol 1:70", "pan 1:64", "vol 3:90", "pan 3:64" }, { 1, 3 } },
    { "AMutedTrackStaysMutedWhenTheSoloEnds",
        [](auto& m) {
            Solo(m, 3, true);
            // A hand mute made during the solo keeps track 1 silent, so only track 3's mix goes
            // out on release.
            m.SetTrackIsMuted(1, true);
        },
        [](auto& m) { Solo(m, 3, false); }, { "vol 3:90", "pan 3:64" }, { 3 } },
    { "VocalSwitchOffSendsTheWholeSong", nothing, [](auto& m) { m.SetVocalTracksAreMuted(false); },
        { "vol 1:90", "vol 2:90", "vol 3:90", "pan 1:64", "pan 2:64", "pan 3:64" }, { 1, 2, 3 } },
    { "VocalToggleBackMutesTheVoicesAgain", [](auto& m) { m.ToggleVocalTracksAreMuted(); },
        [](auto& m) { m.ToggleVocalTracksAreMuted(); }, { "vol 1:90", "vol 3:90", "pan 1:64", "pan 3:64" },
        { 1, 3 } },
    { "ResetSendsTheDefaultsOfTheAudibleTracks",
        [](auto& m) {
            // After reset, track 2 is a muted voice again and track 1 is audible again, so only
            // tracks 1 and 3 get their defaults; track 3's own program 40 is dropped and 33 goes
            // out instead.
            m.SetTrackVolume(1, 10);
            m.SetTrackPan(3, 5);
            m.SetTrackProgramId(3, 40);
            m.SetTrackIsMuted(2, false);
            m.SetTrackIsMuted(1, true);
        },
        [](auto& m) { m.ResetToDefaultSettings(); },
        { "vol 1:90", "vol 3:90", "pan 1:64", "pan 3:64", "prog 3:33" }, { 1, 3 } },
};

class MixerPlayerTest : public ShowFolderTest {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first, before the rig is built on top of it.
        ShowFolderTest::SetUp();
        rig_ = std::make_unique<PlayerForShow>(MixShow());
        // Built before the first song is loaded, so that song gets its mix.
        mixer_ = std::make_unique<BellwynMixer>(rig_->Player());
        rig_->Player().LoadSong("1");
        rig_->Settle();
    }
    void TearDown() override
    {
        // The mixer was built on the rig's player, so it is destroyed before the rig.
        mixer_.reset();
        rig_.reset();
        ShowFolderTest::TearDown();
    }

    // Plays a beat, so the output knows every track's channel, and pauses.
    void PlayABeatAndPause()
    {
        rig_->Player().Play();
        rig_->PlayBeats(1);
        rig_->Player().Pause();
        rig_->Settle();
    }

    // Settling first lets pending sends reach the recorder before it is read and cleared.
    std::vector<mivo_midi::RecordedEvent> Take()
    {
        rig_->Settle();
        auto events = rig_->Recorder().GetEvents();
        rig_->Recorder().Clear();
        return events;
    }

    std::unique_ptr<PlayerForShow> rig_;
    std::unique_ptr<BellwynMixer> mixer_;
};

class MixerChangeReachesThePlayer : public MixerPlayerTest, public testing::WithParamInterface<MixCase> { };

TEST_P(MixerChangeReachesThePlayer, AsTheOutputSendsIt)
{
    const MixCase& c = GetParam();
    // The beat is played before the row's steps, so the output already knows the track channels
    // when the change is sent.
    PlayABeatAndPause();
    c.before(*mixer_);
    // Discards whatever the row's preparation sent, so only the change's own messages are
    // compared.
    Take();
    c.change(*mixer_);
    EXPECT_EQ(MixMessages(Take()), c.sent);
    // One more beat shows which tracks sound once playing goes on.
    rig_->Player().Play();
    rig_->PlayBeats(1);
    EXPECT_EQ(TracksHeard(Take()), c.heard);
}

// Each case's name becomes its test name, so the names must be unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, MixerChangeReachesThePlayer, testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerPlayerTest, EverySongLoadSendsThatSongsStoredMix)
{
    PlayABeatAndPause();
    mixer_->SetTrackVolume(1, 30);
    mixer_->SetTrackIsMuted(3, true);
    Take();
    // Song 2 has none of song 1's changes, so its load sends the defaults of its audible tracks 1
    // and 3.
    rig_->Player().LoadSong("2");
    EXPECT_EQ(
        MixMessages(Take()), (std::vector<std::string> { "vol 1:90", "vol 3:90", "pan 1:64", "pan 3:64" }));
    rig_->Player().LoadSong("1");
    // Back in song 1, only track 1's stored mix goes out: track 3 was muted by hand and track 2 is
    // a muted voice.
    EXPECT_EQ(MixMessages(Take()), (std::vector<std::string> { "vol 1:30", "pan 1:64" }));
    rig_->Player().Play();
    rig_->PlayBeats(1);
    EXPECT_EQ(TracksHeard(Take()), (std::set<int> { 1 }));
}

// At an attacca the output thread loads the next song without stopping; the
// mixer's sends for it come from that thread and must hold from its first beat.
TEST_F(MixerPlayerTest, AnAttaccaSongPlaysWithItsOwnMix)
{
    mivo::test::RunWithWatchdog([&] {
        // The mixer is built on the old player, so it goes before the rig is rebuilt with an
        // attacca after song 1 and auto advance.
        mixer_.reset();
        rig_.reset();
        rig_ = std::make_unique<PlayerForShow>(MixShow(),
            show_control_test::ChangeLogBuilder().Attacca("1", 1).Build(), PlayerForShow::Mode::AutoAdvance);
        mixer_ = std::make_unique<BellwynMixer>(rig_->Player());
        auto& player = rig_->Player();
        player.LoadSong("2");
        // Track 1 is muted in song 2 only; song 1 keeps it audible.
        mixer_->SetTrackIsMuted(1, true);
        player.LoadSong("1");
        Take();
        midi_player_test::TransportLog log;
        player.Play();
        // Auto advance carries playing from song 1 into song 2 until the transport reports
        // "atEnd".
        ASSERT_TRUE(log.WaitFor("atEnd"));
        EXPECT_EQ(player.GetActiveSongNumber().Get(), "2");
        std::map<int, int> notesByTrack;
        for (const auto& e : Take()) {
            notesByTrack[e.trackId] += e.IsNoteOn() ? 1 : 0;
        }
        // 32 eighths a song: track 1 sounds through song 1 only. Every note
        // counts, the first too: the mix sent during a load must cost no note.
        EXPECT_EQ(notesByTrack[1], 32);
        EXPECT_EQ(notesByTrack[2], 0);
        EXPECT_EQ(notesByTrack[3], 64);
    });
}

TEST_F(MixerPlayerTest, ValuesSetBeforeATrackFirstSoundsGoOutWithItsFirstEvent)
{
    // All three are set before the track has sounded.
    mixer_->SetTrackVolume(1, 33);
    mixer_->SetTrackPan(1, 11);
    mixer_->SetTrackProgramId(1, 22);
    Take();
    rig_->Player().Play();
    rig_->PlayBeats(1);
    const auto sent = MixMessages(Take());
    std::vector<std::string> track1;
    for (const auto& m : sent) {
        // " 1:" picks out track 1's messages from those of every other track.
        if (m.find(" 1:") != std::string::npos) {
            track1.push_back(m);
        }
    }
    // Guards the three-element slice below.
    ASSERT_GE(track1.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(track1.begin(), track1.begin() + 3),
        (std::vector<std::string> { "vol 1:33", "pan 1:11", "prog 1:22" }));
    // The song's own program (0) never reaches the track while it has its own.
    for (const auto& m : track1) {
        EXPECT_NE(m, "prog 1:0");
    }
}

TEST_F(MixerPlayerTest, ReportedProgramsReachTheGuiUnlessTheTrackHasItsOwn)
{
    ProgramChangeLog gui;
    // With its own program, track 2's report of 6 is not passed on; track 9 is not in song 1 and
    // is never passed on.
    mixer_->SetTrackProgramId(2, 7);
    std::map<unsigned short, unsigned char> reported { { 1, 5 }, { 2, 6 }, { 9, 8 } };
    notify::callbackDispatcher.Notify(notify::names::currentProgramIds, &reported);
    EXPECT_EQ(gui.Take(), (std::vector<std::string> { "1:5" }));
    // The explicit call sends the reports of every track in the song, track 2's included.
    mixer_->NotifyGuiProgramIds();
    EXPECT_EQ(gui.Take(), (std::vector<std::string> { "1:5", "2:6" }));
    // Loading a song drops the reports, so a later explicit call has nothing to send.
    rig_->Player().LoadSong("2"); // a new song forgets the reports
    mixer_->NotifyGuiProgramIds();
    EXPECT_TRUE(gui.Take().empty());
}

TEST_F(MixerPlayerTest, ProgramsThatSoundWhilePlayingReachTheGui)
{
    ProgramChangeLog gui;
    rig_->Player().Play();
    rig_->PlayBeats(1);
    // The program arrives from playing, so the test waits for it before checking that the model
    // took it.
    EXPECT_TRUE(gui.WaitFor("3:33"));
    EXPECT_EQ(mixer_->GetTrackProgramId(3), 33);
}

TEST_F(MixerPlayerTest, ClickVolumeIsThePlayersClickLevel)
{
    for (const int volume : { 0, 64, 127 }) {
        mixer_->SetClickVolume(static_cast<std::uint8_t>(volume));
        // The 0–127 value becomes a player level of value/127: 0 gives 0.0, 64 gives about 0.504,
        // and 127 gives 1.0.
        EXPECT_DOUBLE_EQ(rig_->Player().GetVolume(mivo_audio::VolumeType::Click), volume / 127.0);
    }
}

} // namespace
