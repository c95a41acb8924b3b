/*
 * A test rig for the click. It builds a one-song show and plays it on a player with recorder
 * output whose clock is a manual time source. It then reads back the channel 9 note-ons as tick
 * offsets from the piano's first note. The constructor sets global state (the active changelog,
 * output defaults and the GUI timer clock), and the destructor unsets it after the player is gone.
 * PlayToEnd waits for the stopped-at-end notification and for the output to go idle before reading
 * the recorder.
 */
#include "ClickRig.h"

#include "SongFixture.h"

#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>
#include <mivo_midi/RecorderSink.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace click_test {

namespace {

constexpr double kTicksPerSecond = 960.0; // 480 a quarter at 120 a minute
// The piano's only note; its recorded time is the zero from which every click time is measured.
constexpr int kAnchorNote = 60;

// Wraps the single song in a vector because MakeShow takes a list of songs.
mivo_midi::ShowData ShowOf(mivo_midi::SongData song)
{
    std::vector<mivo_midi::SongData> songs;
    songs.push_back(std::move(song));
    return mivo_midi::test::MakeShow(std::move(songs));
}

} // namespace

// Wired like BellwynPlayer but always records; the caesura-hit callback does nothing.
ClickPlayer::ClickPlayer(mivo_midi::ShowData& show, std::shared_ptr<mivo_midi::TimeSource> time)
    : StandardMidiPlayer(mivo_midi::output_kind::Recorder, "click player", std::move(time))
{
    control = std::make_unique<BellwynShowControl>(
        GetActiveSongNumber(), show, GetUserControls(), GetMidiClock(),
        [this] { return LoadNextSongAttacca(); }, [this] { return SeekToCaesuraStop(); }, [] {},
        [this] { return GetVolume(mivo_audio::VolumeType::Click); });
}

ClickPlayer::~ClickPlayer()
{
    // The output thread fills from the show control: it stops before that goes.
    Shutdown();
}

mivo_midi::SongData MakeSong(
    int numerator, int denominator, int bars, bool withClickTrack, int clocksPerClick)
{
    // Ticks per bar at 1920 a whole note: 4/4 gives 1920/4*4 = 1920, and 6/8 gives 240*6 = 1440.
    const unsigned int bar
        = 1920u / static_cast<unsigned int>(denominator) * static_cast<unsigned int>(numerator);
    mivo_midi::test::TrackBuilder piano(1, "Piano", 0);
    // One short note at tick 0 serves as the timing reference that PlayToEnd looks for.
    piano.Program(0, 0).Note(0, 240, kAnchorNote);
    mivo_midi::test::SongBuilder song("1");
    song.Tempo(0, 120)
        .Meter(0, numerator, denominator, clocksPerClick)
        .Track(piano)
        .EndTick(bar * static_cast<unsigned int>(bars));
    // The click track is added only on request, so tests can compare the click with and without
    // one.
    if (withClickTrack) {
        song.Track(mivo_midi::test::ClickTrackOnTheBeats(2, numerator, denominator, bars));
    }
    return song.Build();
}

ClickRig::ClickRig(mivo_midi::SongData song, const CL::ChangeLog& edits)
    : time(std::make_shared<mivo_midi::ManualTimeSource>(mivo_midi::ManualTimeSource::Mode::AutoAdvance))
    , guiTime(std::make_shared<mivo_midi::ManualTimeSource>())
    , show(ShowOf(std::move(song)))
{
    auto active = std::make_shared<CL::ChangeLog>(edits);
    // Tied to song "1", the only number MakeSong gives.
    active->SetShowSong("1", 0);
    mivo_ext::SetActiveChangeLog(active);
    mivo_midi::MidiOutputOptions options = mivo_midi::MidiOutputOptions::GetDefaults();
    options.realTimePriority = false;
    // The defaults are set before the player is made, so its output is created with them.
    mivo_midi::MidiOutputOptions::SetDefaults(options);
    gui::SetTimerTimeSource(guiTime);
    player = std::make_unique<ClickPlayer>(show, time);
    // Flags the end under the mutex and wakes PlayToEnd's wait.
    notify::callbackDispatcher.AddCallback(this, notify::names::stopped_at_end_of_song, [this](void*) {
        std::lock_guard lock(mutex_);
        atEnd_ = true;
        ended_.notify_all();
    });
}

ClickRig::~ClickRig()
{
    // The callback is removed first, so no notification reaches the rig while the player is being
    // destroyed.
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
    player.reset();
    gui::SetTimerTimeSource(nullptr);
    mivo_ext::SetActiveChangeLog(nullptr);
}

std::vector<Heard> ClickRig::PlayToEnd()
{
    {
        std::lock_guard lock(mutex_);
        // Cleared before playing, so the end of an earlier run does not end this wait at once.
        atEnd_ = false;
    }
    player->LoadSong("1");
    player->Play();
    {
        std::unique_lock lock(mutex_);
        // The predicate covers an end that arrived before the wait began and any spurious wakeups;
        // after 20 s the test fails but still reads what was recorded.
        const bool ended = ended_.wait_for(lock, std::chrono::seconds(20), [this] { return atEnd_; });
        EXPECT_TRUE(ended) << "the song did not come to its end";
    }
    // Waits for the output to go idle so that the recorder holds every event it sent.
    player->GetMidiOutput().WaitUntilIdle();
    std::vector<Heard> heard;
    ons_ = offs_ = 0;
    const mivo_midi::RecorderSink* recorder = player->GetMidiOutput().GetRecorder();
    if (!recorder) {
        ADD_FAILURE() << "the output does not record";
        return heard;
    }
    const std::vector<mivo_midi::RecordedEvent> events = recorder->GetEvents();
    const mivo_midi::RecordedEvent* anchor = nullptr;
    // The first note-on of the anchor note on channel 0, the piano's note at tick 0.
    for (const auto& e : events) {
        if (e.IsNoteOn() && e.Channel() == 0 && e.data1 == kAnchorNote) {
            anchor = &e;
            break;
        }
    }
    if (!anchor) {
        ADD_FAILURE() << "the song's first note was not heard";
        return heard;
    }
    for (const auto& e : events) {
        if (e.Channel() != 9) {
            continue;
        }
        // Note-offs are only counted; each note-on also records its tick, note and velocity.
        if (e.IsNoteOff()) {
            ++offs_;
        } else if (e.IsNoteOn()) {
            ++ons_;
            // Example: a click 0.5 s after the anchor gives 0.5*960 = 480 ticks, one quarter at
            // 120 a minute.
            const double seconds = mivo_midi::DurationToSeconds(e.scheduled - anchor->scheduled);
            heard.push_back(
                { static_cast<unsigned int>(std::lround(seconds * kTicksPerSecond)), e.data1, e.data2 });
        }
    }
    return heard;
}

std::string Describe(const std::vector<Heard>& heard)
{
    std::string text;
    for (const Heard& h : heard) {
        if (!text.empty()) {
            text += ' ';
        }
        // For example, three clicks read "0A 480 960" when only the first is note 76.
        text += std::to_string(h.at) + (h.note == 76 ? "A" : "");
    }
    return text;
}

} // namespace click_test
