/*
 * Wraps a test player for the mixer tests and builds shows for it in code. PlayerForShow owns a
 * manually stepped clock, the show and a TestPlayer over both. The changelog is prepared before
 * the player exists, and the player is destroyed before the active changelog is cleared. MixShow
 * and IdlePlayer build shows for the mixer to send to. ProgramChangeLog gathers program-change
 * notifications from other threads behind a mutex, so a test can take them or wait for one.
 */
#include "MixerPlayerRig.h"

#include <SongFixture.h>

#include <mivo_core/mivo_ext/ActiveChangeLog.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace mixer_test {

PlayerForShow::PlayerForShow(mivo_midi::ShowData showData, const CL::ChangeLog& changelog, Mode mode)
    : time(std::make_shared<mivo_midi::ManualTimeSource>(mode))
    , show(std::move(showData))
{
    // Runs before the player is made, so the player starts out over a show that already has the
    // changelog applied.
    midi_player_test::PrepareForTestPlayer(show, changelog);
    player = std::make_unique<midi_player_test::TestPlayer>(show, time);
}

PlayerForShow::~PlayerForShow()
{
    // The player goes first, while the active changelog is still set. Clearing it afterwards
    // leaves the next test with no active changelog.
    player.reset();
    mivo_ext::SetActiveChangeLog(nullptr);
}

mivo_midi::RecorderSink& PlayerForShow::Recorder()
{
    mivo_midi::RecorderSink* recorder = player->GetMidiOutput().GetRecorder();
    // A non-recording output gives no recorder; throwing here stops a test from dereferencing
    // null.
    if (recorder == nullptr) {
        throw std::logic_error("the test player does not record");
    }
    return *recorder;
}

void PlayerForShow::Settle()
{
    // EXPECT rather than ASSERT, so the clock is still waited on even if the output did not go
    // idle.
    EXPECT_TRUE(player->GetMidiOutput().WaitUntilIdle());
    EXPECT_TRUE(time->WaitForIdle());
}

void PlayerForShow::PlayBeats(int beats)
{
    for (int beat = 0; beat < beats; ++beat) {
        // At 120 bpm a quarter note lasts 0.5 s, so PlayBeats(4) makes four steps of 0.5 s, 2 s in
        // all. A failed step returns at once and skips Settle.
        ASSERT_TRUE(time->AdvanceBySeconds(0.5));
    }
    Settle();
}

mivo_midi::ShowData MixShow()
{
    using mivo_midi::test::SongBuilder;
    using mivo_midi::test::TrackBuilder;
    // At 480 ticks per quarter an eighth is 240 ticks; kEnd is 16 × 480 = 7680 ticks, or 16 beats.
    constexpr std::uint32_t kEighth = 240;
    constexpr std::uint32_t kEnd = 16 * 480;
    std::vector<mivo_midi::SongData> songs;
    for (const char* number : { "1", "2" }) {
        SongBuilder song(number);
        song.Tempo(0, 120).Meter(0, 4, 4, 24).EndTick(kEnd);
        const struct {
            unsigned short id;
            const char* name;
            int program;
        } tracks[] = { { 1, "Piano", 0 }, { 2, "Alto", 52 }, { 3, "Bass", 33 } };
        for (const auto& voice : tracks) {
            // The third argument is id − 1, so tracks 1, 2 and 3 get 0, 1 and 2.
            TrackBuilder track(voice.id, voice.name, voice.id - 1);
            track.Program(0, voice.program);
            for (std::uint32_t tick = 0; tick < kEnd; tick += kEighth) {
                // Each track gets 7680 / 240 = 32 notes, each 120 ticks long, at pitch 50, 60 or
                // 70 for ids 1, 2 and 3.
                track.Note(tick, kEighth / 2, 40 + 10 * voice.id);
            }
            song.Track(track);
        }
        songs.push_back(song.Build());
    }
    return mivo_midi::test::MakeShow(std::move(songs));
}

std::unique_ptr<PlayerForShow> IdlePlayer()
{
    using mivo_midi::test::SongBuilder;
    using mivo_midi::test::TrackBuilder;
    TrackBuilder track(1, "Piano", 0);
    track.Note(0, 240, 60);
    std::vector<mivo_midi::SongData> songs;
    // A single 240-tick note at tick 0, in a song that ends at tick 1920, four quarters at 480
    // ticks each.
    songs.push_back(SongBuilder("1").Tempo(0, 120).Meter(0, 4, 4, 24).Track(track).EndTick(1920).Build());
    auto rig = std::make_unique<PlayerForShow>(mivo_midi::test::MakeShow(std::move(songs)));
    rig->Player().LoadSong("1");
    return rig;
}

namespace {
// This id is both the one registered with the observer and the only one the callback accepts.
constexpr int kProgramChangeId = 1;
} // namespace

ProgramChangeLog::ProgramChangeLog()
{
    observer_.SetCallbackFunc(
        [this](int id, int value, const char*, void*) {
            if (id != kProgramChangeId) {
                return;
            }
            std::lock_guard lock(mutex_);
            entries_.push_back(std::to_string(notify::GuiDispatcher::ProgramChangeTrackId(value)) + ":"
                + std::to_string(notify::GuiDispatcher::ProgramChangeProgram(value)));
            added_.notify_all();
        },
        nullptr);
    // Registration comes after the callback is set, so the first program change already finds a
    // handler.
    observer_.RegisterProgramChange(kProgramChangeId);
}

std::vector<std::string> ProgramChangeLog::Take()
{
    std::lock_guard lock(mutex_);
    // Returns everything gathered so far and leaves the list empty, so each entry is taken only
    // once.
    return std::exchange(entries_, {});
}

bool ProgramChangeLog::WaitFor(const std::string& entry, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // The predicate is checked before any waiting, so an entry that is already there returns true
    // at once. The result is false if `limit` passes first. WaitFor never removes entries.
    return added_.wait_for(
        lock, limit, [&] { return std::find(entries_.begin(), entries_.end(), entry) != entries_.end(); });
}

} // namespace mixer_test
