/*
 * Tests the player core against a one-song show of two 4/4 bars at 120 bpm that ends at tick 3840.
 * It covers the bar and beat text format, the GUI update queue that turns tick indices into
 * observer messages, seeking and caesura handling in ShowControl, tick ordering in LoopEventList,
 * and Player answering from its ShowControl. TestPlayer supplies what a Player subclass must
 * provide. LoadedPlayer builds the show, the song number and the player, then loads the song.
 * Messages records each observer callback as "id:value:text", so a test can compare the messages
 * sent since its last Take.
 */
#include "SongFixture.h"

#include <mivo_player_core/LoopEventList.h>
#include <mivo_player_core/Player.h>
#include <mivo_player_core/ShowControl.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <kit/Exceptions.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/notify/EventObserver.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stdexcept>

namespace {

mivo_midi::ShowData TwoBarShow()
{
    std::vector<mivo_midi::SongData> songs;
    mivo_midi::SongInfo info;
    // Seeking a measure moves 1920 ticks and 960 ticks convert to one second at 120 bpm, so a beat
    // here is 480 ticks and the song is exactly two bars.
    songs.push_back(mivo_midi::test::SongBuilder("1").Tempo(0, 120).Meter(0, 4, 4, 24).EndTick(3840).Build());
    return mivo_midi::test::MakeShow(std::move(songs));
}

// Only re-exports a protected member so the caesura test can call it.
class ProbedShowControl : public ShowControl {
public:
    using ShowControl::GetFirstCaesuraStackTickIndex;
    using ShowControl::ShowControl;
};

// Seek goes straight to the owned ShowControl, and Play only sets the state, so no audio or MIDI
// output is involved.
class TestPlayer : public Player {
public:
    TestPlayer(ActiveSongNumber& song, mivo_midi::ShowData& show)
        : Player("test")
        , control(song, show)
    {
    }
    ShowControl& GetShowControl() override { return control; }
    void Seek(unsigned int tick) override { control.Seek(tick); }
    void ResetPlayer() override { }
    void Play() override { SetPlayerState(Playing); }
    ShowControl control;
};

// A test player with song 1 of the two-bar show loaded.
struct LoadedPlayer {
    // Members are built in declaration order, show and song before the player that refers to them,
    // so LoadSong in the body sees all three ready.
    LoadedPlayer() { player.control.LoadSong(); }
    mivo_midi::ShowData show = TwoBarShow();
    ActiveSongNumber song { "1" };
    TestPlayer player { song, show };
};

// Every GUI message as "kind:value:text".
class Messages {
public:
    Messages()
    {
        // The list is guarded by a mutex so a callback and Take can run on different threads
        // without racing.
        observer_.SetCallbackFunc(
            [this](int id, int value, const char* text, void*) {
                std::lock_guard lock(mutex_);
                list_.push_back(std::to_string(id) + ":" + std::to_string(value) + ":" + (text ? text : ""));
            },
            nullptr);
        // Each Register call picks the id that prefixes that kind's messages: 13 playhead, 10 bar
        // and beat, 6 tempo, 7 meter, 5 key, 14 song title.
        observer_.RegisterPlayhead(13);
        observer_.RegisterBarBeat(10);
        observer_.RegisterTempo(6);
        observer_.RegisterMeter(7);
        observer_.RegisterKey(5);
        observer_.RegisterSongTitle(14);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex_);
        // Swapping in an empty list means each Take returns only the messages since the previous
        // one.
        return std::exchange(list_, {});
    }

private:
    notify::EventObserver observer_;
    std::mutex mutex_;
    std::vector<std::string> list_;
};

TEST(GuiUpdateTest, BarBeatTextHasTheBarInFourCharactersAndTheBeatInTwo)
{
    struct Row {
        const char* bar;
        int beat;
        const char* text;
    };
    // The bar is padded or cut to four characters and the beat right-aligned in two: "12345" with
    // beat 2 gives "1234 2", and an empty bar with beat 0 gives four spaces then " 0".
    for (const Row& row : { Row { "1", 1, "1    1" }, Row { "12", 3, "12   3" }, Row { "123A", 12, "123A12" },
             Row { "12345", 2, "1234 2" }, Row { "", 0, "     0" } }) {
        EXPECT_EQ(gui::FormatBarBeat(row.bar, row.beat), row.text) << row.bar;
    }
}

TEST(GuiUpdateTest, SendsWhatChangedAndNothingWhenNothingChanged)
{
    LoadedPlayer loaded;
    TestPlayer& player = loaded.player;
    // The empty callback means ticks arrive only through SendGuiUpdateWithTickIndex in this test.
    gui::GuiUpdate update(player, {});
    Messages messages;

    update.SendGuiUpdateWithTickIndex(0);
    update.Refresh();
    const auto first = messages.Take();
    EXPECT_EQ(first.front(), "13:0:") << "the playhead first";
    EXPECT_NE(std::find(first.begin(), first.end(), "10:0:1    1"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "6:0:120"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "7:0:4/4"), first.end());

    // An empty queue, or a tick equal to the one already shown, produces no message at all.
    update.Refresh(); // nothing queued
    update.SendGuiUpdateWithTickIndex(0);
    update.Refresh(); // the same tick again
    EXPECT_TRUE(messages.Take().empty());

    // Both ticks are queued and each Refresh takes one: 480 is beat 2 of bar 1, and 2000 is 80
    // ticks into bar 2, so beat 1.
    update.SendGuiUpdateWithTickIndex(480);
    update.SendGuiUpdateWithTickIndex(2000);
    update.Refresh();
    EXPECT_EQ(messages.Take(), (std::vector<std::string> { "13:480:", "10:0:1    2" })) << "oldest first";
    // GetTickIndex reports the tick last refreshed, not the newest one queued.
    EXPECT_EQ(update.GetTickIndex(), 480u);
    update.Refresh();
    EXPECT_EQ(messages.Take(), (std::vector<std::string> { "13:2000:", "10:0:2    1" }));
}

// The refresh timer asks for a tick while a seek (or a position the player
// shows at once) may come in from another thread: the older tick must not
// overwrite the newer position, or the GUI stays on it and a pause or stop
// goes back there.
TEST(GuiUpdateTest, APositionPlacedWhileARefreshAsksForItsTickStands)
{
    using Place = std::function<void(gui::GuiUpdate&)>;
    const std::pair<const char*, Place> cases[] = {
        { "seek", [](gui::GuiUpdate& u) { u.ResetAndSeekToTickIndex(1920); } },
        { "shown at once", [](gui::GuiUpdate& u) { u.SendGuiUpdateWithoutCaesura(1920); } },
    };
    for (const auto& [name, placeOf] : cases) {
        // clang before 16 lets no lambda capture a structured binding.
        const Place& place = placeOf;
        LoadedPlayer loaded;
        gui::GuiUpdate* self = nullptr;
        // The callback places 1920 while the refresh is running, then hands back the older tick
        // 480; self is set after construction because the lambda needs the object it is passed to.
        gui::GuiUpdate update(loaded.player, [&](unsigned int* tick) {
            place(*self);
            *tick = 480;
            return true;
        });
        self = &update;
        Messages messages;
        update.Refresh();
        // The placed 1920 must win, and no playhead message for 480 may be sent.
        EXPECT_EQ(update.GetTickIndex(), 1920u) << name;
        const auto sent = messages.Take();
        EXPECT_EQ(std::find(sent.begin(), sent.end(), "13:480:"), sent.end()) << name;
    }
}

// The player shows its position at once when it holds at a caesura: the ticks
// the output queued while playing up to the hold are older, and showing them
// afterwards left the banner on the beat before the hold.
TEST(GuiUpdateTest, ThePositionShownAtOnceStandsOverTheTicksQueuedBeforeIt)
{
    LoadedPlayer loaded;
    TestPlayer& player = loaded.player;
    gui::GuiUpdate update(player, {});
    // 1440 (bar 1, beat 4) is queued before the seek to 1920 that UpdateOnce shows at once; the
    // later Refresh must not then show 1440.
    update.SendGuiUpdateWithTickIndex(1440);
    player.control.Seek(1920);
    Messages messages;
    update.UpdateOnce();
    update.Refresh();
    EXPECT_EQ(update.GetTickIndex(), 1920u);
    const auto sent = messages.Take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "13:1920:");
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "13:1440:"), sent.end());
}

TEST(ShowControlBase, SeekIsClampedToTheSongAndCaesurasBecomePending)
{
    CL::ChangeLog changelog;
    // A caesura at tick 970 in song 1 is made the active change log; the log is set back to null
    // at the end so other tests run without it.
    changelog.GetOrAddSongLog("1").Add(std::make_unique<CL::Caesura>(970, "c", 0));
    mivo_ext::SetActiveChangeLog(std::make_shared<CL::ChangeLog>(changelog));
    mivo_midi::ShowData show = TwoBarShow();
    ActiveSongNumber song("1");
    ProbedShowControl control(song, show);
    control.LoadSong();
    EXPECT_THROW(control.GetFirstCaesuraStackTickIndex(), std::logic_error);

    // A seek far past the end is clamped to the song's end, 3840, and still returns true.
    EXPECT_TRUE(control.Seek(100000));
    EXPECT_EQ(control.GetTickIndex(), 3840u);
    // The seek returns false and leaves a pending caesura instead of simply moving; its tick is
    // reported aligned down to 960.
    EXPECT_FALSE(control.Seek(975)) << "975 lies in the clock of the caesura at 970 (aligned: 960)";
    EXPECT_TRUE(control.HasPendingCaesura());
    EXPECT_TRUE(control.GetJumpToCaesura());
    EXPECT_EQ(control.GetCaesuraTickIndex(), 960u);
    // Stopping at the caesura clears the pending state and leaves the position on the aligned tick
    // 960.
    control.OnCaesuraStop();
    EXPECT_FALSE(control.HasPendingCaesura());
    EXPECT_EQ(control.GetTickIndex(), 960u);
    mivo_ext::SetActiveChangeLog(nullptr);
}

TEST(ShowControlBase, WithoutAChangeLogTheSongPlaysUnedited)
{
    mivo_midi::ShowData show = TwoBarShow();
    ActiveSongNumber song("1");
    ShowControl control(song, show);
    control.LoadSong();
    EXPECT_FALSE(control.IsAttacca());
    EXPECT_EQ(control.GetEndTickIndex(), 3840u);
    // Two beats of 480 ticks at 120 bpm make one second.
    EXPECT_DOUBLE_EQ(control.ConvertTickIndexToSeconds(960), 1.0);
    song.Set("9");
    // A song number the show does not hold makes LoadSong throw kit::RuntimeError.
    EXPECT_THROW(control.LoadSong(), kit::RuntimeError);
}

TEST(LoopEventListTest, KeepsTickOrderAndInsertionOrderOnTies)
{
    LoopEventList list;
    // Events are kept ordered by tick, and equal ticks keep insertion order, so 'A' comes out
    // before '@' at 960.
    list.Add({ 960, 'A' });
    list.Add({ 480, 'M' });
    list.Add({ 960, '@' });
    ASSERT_EQ(list.GetSize(), 3u);
    EXPECT_EQ(list.GetFirstLoopEvent().tick, 480u);
    list.PopFirst();
    EXPECT_EQ(list.GetFirstLoopEvent().type, 'A');
    list.PopFirst();
    EXPECT_EQ(list.GetFirstLoopEvent().type, '@');
}

TEST(PlayerBase, OutputInterfaceAnswersFromTheShowControl)
{
    mivo_midi::ShowData show = TwoBarShow();
    ActiveSongNumber song("1");
    TestPlayer player(song, show);
    player.control.LoadSong();
    EXPECT_FALSE(player.HasPendingCaesura());
    EXPECT_FALSE(player.CurrentSongIsAttacca());
    EXPECT_FALSE(player.GetJump());
    // One measure forward from 0 is 1920; one back returns to 0.
    player.SeekToNextMeasure();
    EXPECT_EQ(player.control.GetTickIndex(), 1920u);
    player.SeekToPreviousMeasure();
    EXPECT_EQ(player.control.GetTickIndex(), 0u);
    // A volume above 1.0 is stored as 1.0.
    player.SetVolume(2.0, mivo_audio::VolumeType::Click);
    EXPECT_DOUBLE_EQ(player.GetVolume(mivo_audio::VolumeType::Click), 1.0);
    player.Continue();
    EXPECT_TRUE(player.IsPlaying());
}

} // namespace
