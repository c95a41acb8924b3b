/*
 * Tests a mixer model built over show data made from song specs, in which every setting is read
 * and written per track of whichever song the shared active-song number names. Each test builds
 * the mixer through Create, then drives the active song, the mixer's setters and notifications on
 * the global callback dispatcher, and checks the getters, observer messages or the stored file.
 * The last test writes settings through one mixer, destroys it, and then builds another over an
 * altered show to see whether the file ReadFile returns was kept or rebuilt.
 */
#include "MixerTestShow.h"

#include <mivo_midi_app_core/BellwynMixer.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/EventObserver.h>
#include <mivo_core/notify/Names.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace mixer_test;

namespace {

// Two songs: song "1" has tracks 0, 1 and 2 with default programs 0, 52 and 0, and song "2" has
// tracks 0 and 3. Track 3 exists only in song 2, so tests use it as an id that is unknown while
// song 1 is active.
std::vector<SongSpec> BaseSongs()
{
    return {
        { "1", { { 0, "Piano/Conductor", 0 }, { 1, "Alto", 52 }, { 2, "Piano Conductor", 0 } } },
        { "2", { { 0, "Drums", 0 }, { 3, "Tenor", 53 } } },
    };
}

class MixerModelTest : public ShowFolderTest {
protected:
    std::unique_ptr<BellwynMixer> Create(const std::vector<SongSpec>& songs)
    {
        show_ = std::make_unique<mivo_midi::ShowData>(MakeShow(songs));
        // show_ lives in the fixture so that it outlives this call; each call replaces it, so the
        // tests destroy the previous mixer before calling Create again.
        return std::make_unique<BellwynMixer>(active_, *show_, Player());
    }

    // The mixer reads this on every operation, so Set here switches which song's settings later
    // calls touch.
    ActiveSongNumber active_ { "1" };
    std::unique_ptr<mivo_midi::ShowData> show_;
};

TEST_F(MixerModelTest, ShowBuiltDefaults)
{
    auto mixer = Create(BaseSongs());
    // Volume 90 and pan 64 are the built defaults; with no own program, GetTrackProgramId falls
    // back to the song's default of 52.
    EXPECT_EQ(mixer->GetTrackVolume(1), 90);
    EXPECT_EQ(mixer->GetTrackPan(1), 64);
    EXPECT_FALSE(mixer->GetTrackHasProgramId(1));
    EXPECT_EQ(mixer->GetTrackProgramId(1), 52);
    EXPECT_EQ(mixer->GetTrackDefaultProgramId(1), 52);
    // The vocal switch starts on, so every vocal track starts muted while instruments start
    // audible.
    EXPECT_TRUE(mixer->GetVocalTracksAreMuted());
    // Exact names only: the conductor's piano is an instrument, a look-alike is a voice.
    EXPECT_FALSE(mixer->GetTrackIsVocalTrack(0));
    EXPECT_FALSE(mixer->GetTrackIsMuted(0));
    EXPECT_TRUE(mixer->GetTrackIsVocalTrack(2));
    EXPECT_TRUE(mixer->GetTrackIsMuted(2));
    // "Alto" is a vocal track, so the switch mutes it as well.
    EXPECT_TRUE(mixer->GetTrackIsMuted(1));
    EXPECT_EQ(mixer->GetTrackNamesByTrackId(),
        (std::map<unsigned short, std::string> {
            { 0, "Piano/Conductor" }, { 1, "Alto" }, { 2, "Piano Conductor" } }));
    EXPECT_NO_THROW(mixer->TestSerialization());
}

TEST_F(MixerModelTest, OperationsFollowTheActiveSong)
{
    auto mixer = Create(BaseSongs());
    // Track 0 exists in both songs, but its settings are kept per song.
    mixer->SetTrackVolume(0, 10);
    active_.Set("2");
    EXPECT_EQ(mixer->GetTrackName(0), "Drums");
    // Song 2's track 0 still has the default 90, so the 10 set under song 1 did not leak.
    EXPECT_EQ(mixer->GetTrackVolume(0), 90);
    active_.Set("1");
    EXPECT_EQ(mixer->GetTrackVolume(0), 10);
}

TEST_F(MixerModelTest, UnknownTrackOrSongThrowsOutOfRangeAndChangesNothing)
{
    auto mixer = Create(BaseSongs());
    try {
        // Track 3 is not in song 1, so the lookup fails before anything is written.
        mixer->SetTrackVolume(3, 1);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid map<K, T> key");
    }
    // No song "99" exists, so getters and reset alike throw.
    active_.Set("99");
    EXPECT_THROW(mixer->GetTrackVolume(0), std::out_of_range);
    EXPECT_THROW(mixer->ResetToDefaultSettings(), std::out_of_range);
    active_.Set("1");
    // Song 1's settings are intact after the failed calls.
    EXPECT_EQ(mixer->GetTrackVolume(0), 90);
}

TEST_F(MixerModelTest, VocalSwitchMutesOnlyVocalTracksAndToggleFollowsTheSwitch)
{
    auto mixer = Create(BaseSongs());
    mixer->SetTrackIsMuted(0, true); // an instrument muted by hand
    mixer->SetTrackIsMuted(1, false); // one voice unmuted by hand
    // Switching vocals off unmutes every vocal track, including track 2, but leaves instrument
    // track 0 muted by hand.
    mixer->ToggleVocalTracksAreMuted();
    EXPECT_FALSE(mixer->GetVocalTracksAreMuted());
    EXPECT_FALSE(mixer->GetTrackIsMuted(1));
    EXPECT_FALSE(mixer->GetTrackIsMuted(2));
    EXPECT_TRUE(mixer->GetTrackIsMuted(0));
    mixer->ToggleVocalTracksAreMuted();
    // Switching back writes the switch's value into every vocal track and overrides the earlier
    // hand unmute of track 1.
    EXPECT_TRUE(mixer->GetTrackIsMuted(1)); // the switch's value, not the hand-set one
    EXPECT_TRUE(mixer->GetTrackIsMuted(2));
    EXPECT_TRUE(mixer->GetTrackIsMuted(0));
}

TEST_F(MixerModelTest, ResetRestoresDefaultsOfTheActiveSongOnly)
{
    auto mixer = Create(BaseSongs());
    active_.Set("2");
    // A change in song 2 that must survive a reset of song 1.
    mixer->SetTrackPan(3, 1);
    active_.Set("1");
    mixer->SetTrackVolume(1, 1);
    mixer->SetTrackPan(1, 2);
    mixer->SetTrackProgramId(1, 3);
    mixer->SetTrackIsSoloed(1, true);
    mixer->SetTrackIsMutedByOtherSolo(0, true);
    mixer->SetVocalTracksAreMuted(false);
    // Reset clears volume, pan, own program, solo and solo-mute, turns the vocal switch back on,
    // and so mutes the vocal track again.
    mixer->ResetToDefaultSettings();
    EXPECT_EQ(mixer->GetTrackVolume(1), 90);
    EXPECT_EQ(mixer->GetTrackPan(1), 64);
    EXPECT_FALSE(mixer->GetTrackHasProgramId(1));
    EXPECT_FALSE(mixer->GetTrackIsSoloed(1));
    EXPECT_TRUE(mixer->GetTrackIsMuted(1));
    EXPECT_FALSE(mixer->GetTrackIsMutedByOtherSolo(0));
    EXPECT_TRUE(mixer->GetVocalTracksAreMuted());
    active_.Set("2");
    // Song 2's pan of 1 is untouched because reset works only on the active song.
    EXPECT_EQ(mixer->GetTrackPan(3), 1);
}

TEST_F(MixerModelTest, ProgramIsOwnThenReportedThenDefaultAndReportsEndWithTheSong)
{
    auto mixer = Create(BaseSongs());
    std::map<unsigned short, unsigned char> reported { { 1, 40 }, { 3, 41 } };
    // The payload is a pointer to a map from track id to program; a reported program is shown in
    // place of the default, but an own program set later wins.
    notify::callbackDispatcher.Notify(notify::names::currentProgramIds, &reported);
    EXPECT_EQ(mixer->GetTrackProgramId(1), 40);
    mixer->SetTrackProgramId(1, 7);
    EXPECT_EQ(mixer->GetTrackProgramId(1), 7);
    active_.Set("2");
    // Track 3 is not in song 1, so its report was ignored.
    EXPECT_EQ(mixer->GetTrackProgramId(3), 53);
    active_.Set("1");
    // songLoaded drops the reports, so after reset removes the own program, track 1 falls back to
    // its default 52 rather than the reported 40.
    notify::callbackDispatcher.Notify(notify::names::songLoaded, nullptr);
    mixer->ResetToDefaultSettings();
    EXPECT_EQ(mixer->GetTrackProgramId(1), 52);
}

// Ordinary MIDI files name their tracks "Flute", "Strings", ...: every one is a
// vocal part and starts muted, so the song plays silent. The song load says so,
// once; a song with any track that sounds says nothing.
TEST_F(MixerModelTest, ASongWhoseEveryTrackStartsMutedSaysSoOnceWhenItLoads)
{
    std::vector<std::string> told;
    notify::EventObserver observer;
    observer.SetCallbackFunc(
        [&](int, int, const char* text, void*) { told.push_back(text ? text : "<null>"); }, nullptr);
    observer.RegisterAllTracksMuted(1);
    auto mixer = Create({
        { "1", { { 0, "Flute", 73 }, { 1, "Strings", 48 } } },
        { "2", { { 0, "Drums", 0 }, { 3, "Tenor", 53 } } },
    });
    // The single message carries the song number "1".
    notify::callbackDispatcher.Notify(notify::names::songLoaded, nullptr);
    EXPECT_EQ(told, std::vector<std::string> { "1" });

    active_.Set("2");
    notify::callbackDispatcher.Notify(notify::names::songLoaded, nullptr);
    // Song 2 has a Drums track that is not muted, so its load adds nothing.
    EXPECT_EQ(told, std::vector<std::string> { "1" });

    // Unmuted by the user, the song sounds and nothing is said.
    active_.Set("1");
    mixer->SetTrackIsMuted(1, false);
    notify::callbackDispatcher.Notify(notify::names::songLoaded, nullptr);
    EXPECT_EQ(told, std::vector<std::string> { "1" });
    // Muted again, the next load of the song says so again.
    mixer->SetTrackIsMuted(1, true);
    notify::callbackDispatcher.Notify(notify::names::songLoaded, nullptr);
    EXPECT_EQ(told, (std::vector<std::string> { "1", "1" }));
}

TEST_F(MixerModelTest, BusCallbacksLiveExactlyAsLongAsTheMixer)
{
    // Others may already listen to songLoaded, so only the difference is checked; the mixer is the
    // only subscriber to currentProgramIds.
    const auto before = notify::callbackDispatcher.CallbackCount(notify::names::songLoaded);
    auto mixer = Create(BaseSongs());
    EXPECT_EQ(notify::callbackDispatcher.CallbackCount(notify::names::songLoaded), before + 1);
    EXPECT_EQ(notify::callbackDispatcher.CallbackCount(notify::names::currentProgramIds), 1U);
    // Destroying the mixer must take back both subscriptions.
    mixer.reset();
    EXPECT_EQ(notify::callbackDispatcher.CallbackCount(notify::names::songLoaded), before);
    EXPECT_EQ(notify::callbackDispatcher.CallbackCount(notify::names::currentProgramIds), 0U);
}

// User settings that a kept file shows and a rebuilt one loses.
void ChangeSettings(BellwynMixer& mixer, ActiveSongNumber& active)
{
    // Every value differs from its default (11 and 12 against 90, own program 99, track 1 unmuted,
    // switch off), and song 2 gets its own volume so a rebuild of a still-matching song can be
    // seen.
    active.Set("2");
    mixer.SetTrackVolume(0, 11);
    active.Set("1");
    mixer.SetTrackVolume(0, 12);
    mixer.SetTrackProgramId(1, 99);
    mixer.SetTrackIsMuted(1, false);
    mixer.SetVocalTracksAreMuted(false);
}

// name labels the trace, apply edits a copy of BaseSongs, and keepsFile says whether the stored
// settings must survive that edit.
struct ShowChange {
    const char* name;
    std::function<void(std::vector<SongSpec>&)> apply;
    bool keepsFile;
};

TEST_F(MixerModelTest, StoredSettingsAreKeptOnlyWhileSongsAndTracksMatchTheShow)
{
    // Any change to song numbers, track names, default programs or the sets of songs and tracks
    // counts as a mismatch; "02" against "2" shows that numbers are compared as text.
    const std::vector<ShowChange> changes {
        { "unchanged", [](auto&) {}, true },
        { "renamed track", [](auto& songs) { songs[1].tracks[1].name = "Tenor 1"; }, false },
        { "changed default program", [](auto& songs) { songs[1].tracks[1].program = 54; }, false },
        { "added song",
            [](auto& songs) {
                songs.push_back({ "3", { { 0, "Bass", 0 } } });
            },
            false },
        { "removed song", [](auto& songs) { songs.pop_back(); }, false },
        { "added track",
            [](auto& songs) {
                songs[1].tracks.push_back({ 5, "Bass", 0 });
            },
            false },
        { "removed track", [](auto& songs) { songs[1].tracks.pop_back(); }, false },
        { "same number spelled otherwise", [](auto& songs) { songs[1].number = "02"; }, false },
    };
    for (const ShowChange& change : changes) {
        SCOPED_TRACE(change.name);
        // Each case starts without a stored file, so the first mixer begins from defaults.
        std::filesystem::remove(FilePath());
        active_.Set("1");
        {
            // This mixer is destroyed at the end of the block, before the stored file is read.
            auto mixer = Create(BaseSongs());
            ChangeSettings(*mixer, active_);
        }
        const std::string stored = ReadFile();
        auto songs = BaseSongs();
        change.apply(songs);
        // A mismatch must be handled quietly, without anything written to stderr.
        testing::internal::CaptureStderr();
        auto mixer = Create(songs);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // a mismatch is no damage
        // A kept file gives back ChangeSettings' values, while a rebuilt one gives the defaults:
        // 12 or 90, own program or none, unmuted or muted, switch off or on.
        EXPECT_EQ(mixer->GetTrackVolume(0), change.keepsFile ? 12 : 90);
        EXPECT_EQ(mixer->GetTrackHasProgramId(1), change.keepsFile);
        EXPECT_EQ(mixer->GetTrackIsMuted(1), !change.keepsFile);
        EXPECT_EQ(mixer->GetVocalTracksAreMuted(), !change.keepsFile);
        // Skipped for "removed song" (only one song is left) and for "02", where song "2" no
        // longer exists.
        if (songs.size() > 1 && songs[1].number == "2") {
            active_.Set("2");
            // A rebuild discards the matching songs too.
            EXPECT_EQ(mixer->GetTrackVolume(0), change.keepsFile ? 11 : 90);
        }
        // The second mixer is destroyed before the file is read again.
        mixer.reset();
        if (change.keepsFile) {
            EXPECT_EQ(ReadFile(), stored);
        } else {
            EXPECT_NE(ReadFile(), stored);
        }
        // Settings of this show before it changed are rebuilt, not kept aside.
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            EXPECT_EQ(entry.path().extension(), "") << entry.path();
        }
    }
}

} // namespace
