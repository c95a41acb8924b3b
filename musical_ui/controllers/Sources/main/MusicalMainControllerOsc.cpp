// The main window's OSC side: the listener that lets other devices drive
// playback, and the queue of cues that came due while the show was not playing.
#include "MusicalMainController.h"

#include "MivoOscCallbacks.h"
#include "MivoPlayerOscCallback.h"
#include "PlayerFactory.h"

#include <OscServer.h>
#include <mivo_player_core/Interface.h>

#include <QMetaObject>
#include <QVariant>

#include <exception>
#include <memory>

namespace mivo::qt {

// A fresh listener is built from the current settings on each call. If the factory has OSC off,
// the return comes before the reset, so any listener already running is left untouched.
void MusicalMainController::StartOscControl()
{
    if (!factory->oscEnabled) {
        return;
    }
    // The old listener must close its port before a new one binds it.
    oscServer.reset();
    // With OSC off in the settings, the listener stays closed and the player stops its OSC
    // processing.
    if (!oscSettings.oscEnabled) {
        if (player) {
            player->DoOscProcessing(false);
        }
        return;
    }
    try {
        // The listener takes ownership of the handler further down. This raw pointer only lets its
        // signals be connected before the handler is moved.
        auto handler = std::make_unique<MivoOscCallbacks>(player, showName.toStdString());
        MivoOscCallbacks* callbacks = handler.get();
        connect(callbacks, &MivoOscCallbacks::FadeRequested, this,
            [this](float fadeTime) { Fade_(static_cast<int>(fadeTime)); });
        // The remote asks for a linear gain (0.5 for about -6 dB); the fade
        // takes its level as a percentage of full.
        connect(callbacks, &MivoOscCallbacks::FadeToRequested, this,
            [this](float fadeTime, float targetGain, bool) {
                // The fade time is truncated toward zero, so 2.9 becomes 2.
                FadeTo_(static_cast<int>(fadeTime), static_cast<double>(targetGain) * 100.0);
            });
        connect(callbacks, &MivoOscCallbacks::Notification, this, &MusicalMainController::HighlightOscNotice);
        connect(callbacks, &MivoOscCallbacks::RequestPlayQueudOscEvents, this,
            &MusicalMainController::PlayQueuedOscEvents);
        connect(callbacks, &MivoOscCallbacks::NextMarkerRequested, this,
            &MusicalMainController::SeekNextMarkerRequested_);
        // Every marker or bar seek has a second connection that empties the queue of cues held
        // while stopped. Cues held for the position just left are then never played.
        connect(
            callbacks, &MivoOscCallbacks::NextMarkerRequested, this, &MusicalMainController::onClearOscQueue);
        connect(callbacks, &MivoOscCallbacks::PrevMarkerRequested, this,
            &MusicalMainController::SeekPrevMarkerRequested_);
        connect(
            callbacks, &MivoOscCallbacks::PrevMarkerRequested, this, &MusicalMainController::onClearOscQueue);
        connect(callbacks, &MivoOscCallbacks::PrevBarRequested, this,
            &MusicalMainController::SeekPrevBarRequested_);
        connect(
            callbacks, &MivoOscCallbacks::PrevBarRequested, this, &MusicalMainController::onClearOscQueue);
        connect(callbacks, &MivoOscCallbacks::NextBarRequested, this,
            &MusicalMainController::SeekNextBarRequested_);
        connect(
            callbacks, &MivoOscCallbacks::NextBarRequested, this, &MusicalMainController::onClearOscQueue);
        connect(callbacks, &MivoOscCallbacks::PlayheadJumpRequested, this,
            &MusicalMainController::JumpPlayheadByTicks_);

        // The player's default port is this value narrowed to 16 bits. The server itself is given
        // the setting unnarrowed.
        const auto port = static_cast<unsigned short>(oscSettings.oscListenPort);
        oscServer = std::make_unique<osc::OscServer>(
            oscSettings.oscListenPort, std::move(handler), oscSettings.GetListenAddress());
        if (player) {
            player->SetOscControlDefaultPort(port);
            player->DoOscProcessing(true);
        }
    } catch (const std::exception& e) {
        // Any failure in building or binding leaves no listener and is reported. The player's OSC
        // processing is left as it was if the failure came before it was switched on.
        oscServer.reset();
        onError(e.what(), "OSC Server Error");
    }
}

void MusicalMainController::ConnectPlayerOscCallback()
{
    if (!playerOscCallback) {
        return;
    }
    // With Qt::UniqueConnection this can run more than once without each command arriving twice.
    connect(playerOscCallback.get(), &MivoPlayerOscCallback::enqueueOscCommand, this,
        &MusicalMainController::onEnqueueOscCommand, Qt::UniqueConnection);
    connect(playerOscCallback.get(), &MivoPlayerOscCallback::OutgoingNotification, this,
        &MusicalMainController::HighlightOscOutgoingNotice, Qt::UniqueConnection);
}

// While playing, the command runs at once with its delay, and it is dropped if there is no
// callback. While stopped, it is queued with the current song number, or an empty one when there
// is no player.
void MusicalMainController::onEnqueueOscCommand(CL::Osc osc, uint32_t delay)
{
    if (player && player->GetIsPlaying()) {
        if (playerOscCallback) {
            playerOscCallback->ExecuteEvent(osc, delay);
        }
        return;
    }
    // The delay is kept: a cue written to come a while after its position
    // still does when playback resumes.
    oscCueQueue.push_back({ osc, delay, player ? player->GetCurrentSongNumber() : std::string() });
}

void MusicalMainController::onClearOscQueue()
{
    oscCueQueue.clear();
}

// Cues are taken in arrival order, and each one is removed whether it plays or not. It plays only
// if its song is loaded now, or if it carries no song and the first song in the player's list is
// current. A cue queued under song 3 is dropped while song 4 is loaded. If the callback goes away,
// the remaining cues stay queued.
void MusicalMainController::PlayQueuedOscEvents()
{
    while (!oscCueQueue.empty() && playerOscCallback) {
        const QueuedOscCue entry = oscCueQueue.front();
        oscCueQueue.pop_front();
        if (!player) {
            continue;
        }
        const auto songs = player->GetSongNamesBySongNumber();
        const std::string firstSong = songs.empty() ? std::string() : songs.begin()->first;
        const std::string current = player->GetCurrentSongNumber();
        if (entry.songNumber == current || (entry.songNumber.empty() && current == firstSong)) {
            playerOscCallback->ExecuteEvent(entry.cue, entry.delay);
        }
    }
}

void MusicalMainController::HighlightOscNotice()
{
    // If the window has no banner, no highlight is shown.
    if (QObject* banner = WindowObjectProperty_("statusBannerControl")) {
        QMetaObject::invokeMethod(banner, "highlightOscNotice");
    }
}

void MusicalMainController::HighlightOscOutgoingNotice()
{
    if (QObject* banner = WindowObjectProperty_("statusBannerControl")) {
        QMetaObject::invokeMethod(banner, "highlightOscOutgoingNotice");
    }
}

} // namespace mivo::qt
