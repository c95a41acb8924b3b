/*
 * A player rig for tests: a recording output that counts disarms and resets, a show control that
 * counts prepared songs and can run a hook, and a player that builds both in place of its own. A
 * log turns transport notifications into short strings a test can take or wait for.
 * PrepareForTestPlayer must run before a player is made, and PlayerRig's constructor calls it
 * first. The rig owns manual clocks for playback and for the GUI timer, and tears the player down
 * before clearing what it was built against.
 */
#include "PlayerRig.h"

#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>
#include <mivo_player_core/gui/GuiUpdate.h>

namespace midi_player_test {

void SpyOutput::DisarmPlayback()
{
    // Counts before delegating to the base output, so a test can tell how often playback was
    // disarmed.
    ++disarms;
    MidiOutputWin32::DisarmPlayback();
}

void SpyOutput::ResetMidiOutput()
{
    ++resets;
    MidiOutputWin32::ResetMidiOutput();
}

void RigShowControl::MarkHitCaesuraInAutoPilot()
{
    std::lock_guard lock(showControlLock);
    hitCaesuraInAutoPilot = true;
}

void RigShowControl::PrepareSongExtras_(const PreparedSong& song)
{
    // The count and the hook run before the base preparation, so a hook runs while the song is
    // still to be prepared.
    ++songsPrepared;
    if (onPrepareSong) {
        onPrepareSong();
    }
    TestShowControl::PrepareSongExtras_(song);
}

TestPlayer::TestPlayer(mivo_midi::ShowData& show, std::shared_ptr<mivo_midi::TimeSource> time)
    : StandardMidiPlayer(mivo_midi::output_kind::Recorder, "test player", std::move(time))
{
    // The show control calls back into this player to load the next song attacca and to seek to a
    // caesura stop; the last callback does nothing.
    control = std::make_unique<RigShowControl>(
        GetActiveSongNumber(), show, GetUserControls(), GetMidiClock(),
        [this] { return LoadNextSongAttacca(); }, [this] { return SeekToCaesuraStop(); }, [] {});
    // Again, now that the spy can be built.
    CreateMidiOutput(mivo_midi::output_kind::Recorder);
}

TestPlayer::~TestPlayer()
{
    // The output thread fills from the show control: it stops before that goes.
    Shutdown();
}

// Called through CreateMidiOutput; every callback and the lock pass through unchanged, so the
// output runs as the base one would and only counts.
std::unique_ptr<mivo_midi::MidiOutput> TestPlayer::MakeMidiOutput_(unsigned char outputKind,
    mivo_midi::MidiOutput::FillBufferCallback fillBuffer, mivo_midi::MidiOutput::GuiTickCallback guiTick,
    mivo_midi::MidiOutput::OutputStoppedCallback outputStopped,
    mivo_midi::MidiOutput::ConductorIdleOffCallback conductorIdleOff,
    mivo_midi::MidiOutput::CheckCaesuraCallback checkCaesura, MidiClock& clock, std::recursive_mutex* lock)
{
    return std::make_unique<SpyOutput>(outputKind, std::move(fillBuffer), std::move(guiTick),
        std::move(outputStopped), std::move(conductorIdleOff), std::move(checkCaesura), clock, lock);
}

namespace {

// Ids start at 1, and the observer hands each back as the id matched in the switch below.
enum Id { kStarted = 1, kStopped, kPaused, kSong, kCaesura, kFlow };

} // namespace

TransportLog::TransportLog()
{
    observer_.SetCallbackFunc(
        [this](int id, int value, const char* text, void*) {
            // A null text reads as empty, so a song notice without text logs as "song:".
            const std::string t = text ? text : "";
            switch (id) {
            case kStarted:
                Add("started");
                break;
            case kStopped:
                Add("stopped");
                break;
            case kPaused:
                Add("paused");
                break;
            case kSong:
                Add("song:" + t);
                break;
            case kCaesura:
                Add("caesura:" + std::to_string(value));
                break;
            case kFlow:
                // Only the two pickup labels are kept; every other flow-control status is dropped.
                if (t == "PickupBeat" || t == "ClearPickupBeat") {
                    Add(t);
                }
                break;
            default:
                break;
            }
        },
        nullptr);
    observer_.RegisterPlaybackStarted(kStarted);
    observer_.RegisterPlaybackStopped(kStopped);
    observer_.RegisterPlaybackPaused(kPaused);
    observer_.RegisterSongLoaded(kSong);
    observer_.RegisterCaesura(kCaesura);
    observer_.RegisterStatusFlowControl(kFlow);
    // Removed by target in the destructor, so the dispatcher never calls a destroyed log.
    notify::callbackDispatcher.AddCallback(
        this, notify::names::stopped_at_end_of_song, [this](void*) { Add("atEnd"); });
}

TransportLog::~TransportLog()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

void TransportLog::Add(std::string entry)
{
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    added_.notify_all();
}

std::vector<std::string> TransportLog::Take()
{
    std::lock_guard lock(mutex_);
    // Empties the log, so the next Take returns only entries added after this one.
    return std::exchange(entries_, {});
}

bool TransportLog::WaitFor(const std::string& entry, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // Matches entries already logged and not yet taken as well as new ones; false once the limit
    // passes without a match.
    return added_.wait_for(lock, limit, [&] {
        for (const auto& e : entries_) {
            if (e == entry) {
                return true;
            }
        }
        return false;
    });
}

void PrepareForTestPlayer(const mivo_midi::ShowData& show, const CL::ChangeLog& changelog)
{
    // The active changelog is a copy, so the caller's changelog is not changed when each show song
    // is set in it.
    auto active = std::make_shared<CL::ChangeLog>(changelog);
    for (const auto& number : show.GetSongNumbers()) {
        active->SetShowSong(number, 0);
    }
    mivo_ext::SetActiveChangeLog(active);
    mivo_midi::MidiOutputOptions options = mivo_midi::MidiOutputOptions::GetDefaults();
    options.realTimePriority = false;
    // A fill that hangs holds an arming only this long.
    options.threadWaitMilliseconds = 200;
    mivo_midi::MidiOutputOptions::SetDefaults(options);
}

PlayerRig::PlayerRig(const CL::ChangeLog& changelog, int songs, mivo_midi::ManualTimeSource::Mode mode)
    : time(std::make_shared<mivo_midi::ManualTimeSource>(mode))
    , guiTime(std::make_shared<mivo_midi::ManualTimeSource>())
    , show(show_control_test::MakeShow(songs))
{
    PrepareForTestPlayer(show, changelog);
    gui::SetTimerTimeSource(guiTime);
    player = std::make_unique<TestPlayer>(show, time);
}

PlayerRig::~PlayerRig()
{
    // The player goes first, while the GUI timer source and the active changelog it was built with
    // are still set.
    player.reset();
    gui::SetTimerTimeSource(nullptr);
    mivo_ext::SetActiveChangeLog(nullptr);
}

void PlayerRig::Settle()
{
    player->GetMidiOutput().WaitUntilIdle();
    // The output drains first, then the clock, so a wait left by the last fill has settled as
    // well.
    time->WaitForIdle();
}

} // namespace midi_player_test
