/*
 * Carries out OSC remote commands against the player. Most commands name a show and a song and act
 * only when both match. An empty name matches anything; the show is compared with the OSC-safe
 * form of this show's name, and the song with the player's current song number. Transport and
 * volume commands call the player directly, while fades and marker, bar and playhead moves are
 * emitted as signals for a receiver to carry out. Most calls that resume playback also emit
 * RequestPlayQueudOscEvents.
 */
#include "MivoOscCallbacks.h"

#include <OscProcessor.h>

#include <mivo_core/CL/Editor.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_player_core/Interface.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mivo {

namespace {

// The event codes OnEventGo acts on; events with other codes are ignored.
constexpr unsigned char kVampCode = '@';
constexpr unsigned char kCaesuraCode = 'N';
// A remote fade never takes longer than this, whatever was asked.
constexpr float kMaxFadeSeconds = 10.0F;
// The attacca state that continues into the next song.
constexpr UInt8 kAttaccaContinue = 1;

} // namespace

MivoOscCallbacks::MivoOscCallbacks(std::shared_ptr<Interface> player_, const std::string& showName_)
    : player(std::move(player_))
    , showName(showName_)
    , oscShowName(osc::MakeOscSafeName(showName_))
    , eventGoKinds { kVampCode, kCaesuraCode }
{
}

MivoOscCallbacks::~MivoOscCallbacks() = default;

bool MivoOscCallbacks::IsTargetShow(const std::string& show) const
{
    return show.empty() || show == oscShowName;
}

bool MivoOscCallbacks::IsCurrentSong(const std::string& song) const
{
    return song.empty() || song == player->GetCurrentSongNumber();
}

bool MivoOscCallbacks::Addresses(const std::string& show, const std::string& song) const
{
    return IsTargetShow(show) && IsCurrentSong(song);
}

void MivoOscCallbacks::SeekToEventTick(unsigned tick)
{
    const std::string song = player->GetCurrentSongNumber();
    // A tick inside the song's audio is reached by pausing and seeking; at or past the audio end
    // tick, the player moves to the next song instead.
    if (tick < player->GetSongAudioEndTick(song)) {
        player->Pause(false);
        player->Seek(tick);
        return;
    }
    // Read before NextSong, which changes the current song. Only the continuing attacca state also
    // starts playback of the next song.
    const UInt8 attacca = player->GetAttacca(song);
    player->NextSong();
    if (attacca != kAttaccaContinue) {
        return;
    }
    player->Continue();
    emit RequestPlayQueudOscEvents();
}

void MivoOscCallbacks::OnStop(const std::string& show, const std::string& song)
{
    if (Addresses(show, song)) {
        player->Stop();
    }
}

void MivoOscCallbacks::OnPlay(const std::string& show, const std::string& song)
{
    if (!IsTargetShow(show)) {
        return;
    }
    // An empty song counts as the current one, so it restarts the current song with Stop and then
    // Play.
    if (IsCurrentSong(song)) {
        player->Stop();
        player->Play();
        emit RequestPlayQueudOscEvents();
        return;
    }
    try {
        if (!player->SongExists(song)) {
            throw std::runtime_error("Song " + song + " does not exist.");
        }
        player->LoadSong(player->GetActualSongNumber(song));
        player->Play();
        emit RequestPlayQueudOscEvents();
    } catch (const std::exception& e) {
        // A song that cannot be found, loaded or played is reported through OnError with the
        // exception's text.
        OnError(e.what(), "OSC was unable to load and play the specified song number");
    }
}

void MivoOscCallbacks::OnFadeOut(const std::string& show, const std::string& song, float seconds)
{
    if (Addresses(show, song)) {
        // Seconds are capped at 10 and sent as milliseconds: 2.5 becomes 2500, and 30 becomes
        // 10000.
        emit FadeRequested(std::min(seconds, kMaxFadeSeconds) * 1000.0F);
    }
}

void MivoOscCallbacks::OnFadeTo(
    const std::string& show, const std::string& song, float seconds, float gain, bool gotoNextSong)
{
    if (Addresses(show, song)) {
        emit FadeToRequested(std::min(seconds, kMaxFadeSeconds) * 1000.0F, gain, gotoNextSong);
    }
}

void MivoOscCallbacks::OnNextSong(const std::string& show, const std::string& song)
{
    if (Addresses(show, song)) {
        player->NextSong();
    }
}

void MivoOscCallbacks::OnPrevSong(const std::string& show, const std::string& song)
{
    if (Addresses(show, song)) {
        player->PrevSong();
    }
}

void MivoOscCallbacks::OnPrevMarker(const std::string& show, const std::string& song)
{
    if (Addresses(show, song)) {
        emit PrevMarkerRequested();
    }
}

void MivoOscCallbacks::OnNextMarker(const std::string& show, const std::string& song)
{
    if (Addresses(show, song)) {
        emit NextMarkerRequested();
    }
}

void MivoOscCallbacks::OnPrevBar(const std::string& show, const std::string& song)
{
    if (Addresses(show, song)) {
        emit PrevBarRequested();
    }
}

void MivoOscCallbacks::OnNextBar(const std::string& show, const std::string& song)
{
    if (Addresses(show, song)) {
        emit NextBarRequested();
    }
}

void MivoOscCallbacks::OnPlayheadForward(const std::string& show, const std::string& song, int ticks)
{
    if (Addresses(show, song)) {
        emit PlayheadJumpRequested(ticks);
    }
}

void MivoOscCallbacks::OnPlayheadBack(const std::string& show, const std::string& song, int ticks)
{
    if (Addresses(show, song)) {
        // Negated so one signal serves both directions: going back 480 emits -480.
        emit PlayheadJumpRequested(-ticks);
    }
}

void MivoOscCallbacks::OnSetVolume(float gain)
{
    // Asked only for this show and song (Addresses): the call carries neither.
    player->SetVolume(gain);
}

void MivoOscCallbacks::OnAdjustVolume(const std::string& show, const std::string& song, float decibels)
{
    if (!Addresses(show, song)) {
        return;
    }
    // Works in dB: gain 0.5 is about -6.02 dB, and adding 6 gives 10^(-0.02/20), about 0.998. A
    // gain of 0 gives -infinity dB and stays 0.
    const double currentDb = 20.0 * std::log10(player->GetVolume());
    player->SetVolume(std::pow(10.0, (currentDb + decibels) / 20.0));
}

void MivoOscCallbacks::OnAdvance(const std::string& show, const std::string& song)
{
    if (Addresses(show, song)) {
        player->Continue();
        emit RequestPlayQueudOscEvents();
    }
}

void MivoOscCallbacks::OnPause(const std::string& show, const std::string& song)
{
    if (!Addresses(show, song)) {
        return;
    }
    // Toggles: a paused player continues, and a playing one pauses.
    if (player->GetIsPaused()) {
        player->Continue();
        emit RequestPlayQueudOscEvents();
    } else {
        player->Pause(false);
    }
}

void MivoOscCallbacks::OnEventGo(const std::string& show, const std::string& song, const std::string& eventId)
{
    if (!Addresses(show, song)) {
        return;
    }
    const auto events = player->GetChangeLogEditor()->GetEventsByEventId();
    const auto found = events.find(eventId);
    // An unknown id, or an id that maps to no event, does nothing.
    if (found == events.end() || found->second == nullptr) {
        return;
    }
    const cmn::MivoEvent& event = *found->second;
    if (eventGoKinds.count(event.code()) == 0) {
        return;
    }
    const unsigned tick = player->GetTickIndex();
    // An end of 0 marks an event at a single tick: at that tick playback continues, and from
    // anywhere else the player goes to the start tick.
    if (event.end() == 0) {
        if (tick == event.start()) {
            player->Continue();
            emit RequestPlayQueudOscEvents();
        } else {
            SeekToEventTick(event.start());
        }
        return;
    }
    // For a range such as 960 to 1920, a tick of 1000 continues in place and a tick of 2500 goes
    // to 1920.
    if (event.start() <= tick && tick <= event.end()) {
        player->Continue();
    } else {
        SeekToEventTick(event.end());
    }
}

void MivoOscCallbacks::OnMessage(const osc::OscMessage&)
{
    // Raised for each message passed here; the message's content is ignored.
    emit Notification();
}

} // namespace mivo
