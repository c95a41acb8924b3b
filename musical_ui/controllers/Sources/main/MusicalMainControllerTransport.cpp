// Transport, fades and jumps: one user request each, turned into player calls.
#include "MusicalMainController.h"

#include "ShowManager.h"

#include <mivo_player_core/Interface.h>

#include <QMetaObject>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace mivo::qt {

namespace {

float FadeSeconds(int fadeTimeMs)
{
    return static_cast<float>(static_cast<double>(static_cast<float>(fadeTimeMs)) / 1000.0);
}

} // namespace

void MusicalMainController::Play_()
{
    if (!player) {
        return;
    }
    player->Play();
    PlayQueuedOscEvents();
}

void MusicalMainController::PauseToggle_(bool fadeCompleted)
{
    if (!player) {
        return;
    }
    if (!player->GetIsPaused() && (player->GetIsPlaying() || player->GetIsFaded())) {
        player->Pause(fadeCompleted);
        return;
    }
    player->Play();
    PlayQueuedOscEvents();
}

void MusicalMainController::PauseToggle_()
{
    PauseToggle_(false);
}

void MusicalMainController::PauseToggleSlot_()
{
    PauseToggle_(false);
}

void MusicalMainController::ContinuePlay_()
{
    if (!player) {
        return;
    }
    player->Continue();
    PlayQueuedOscEvents();
}

void MusicalMainController::ContinueFlow_()
{
    if (!player) {
        return;
    }
    player->FlowControlExit();
    PlayQueuedOscEvents();
}

void MusicalMainController::Stop_()
{
    if (player) {
        player->Stop();
    }
}

void MusicalMainController::NextSong_()
{
    if (!player) {
        return;
    }
    onClearOscQueue();
    player->NextSong();
}

void MusicalMainController::PrevSong_()
{
    if (!player) {
        return;
    }
    onClearOscQueue();
    player->PrevSong();
}

std::function<void()> MusicalMainController::FadeCompletion_(bool gotoNextSong, bool stop)
{
    // The player ends a fade on its own thread, which may outlive us: the
    // completion only posts, and what it posts runs on the GUI thread, where the
    // player may be used.
    return [poster = poster, self = this, gotoNextSong, stop]() {
        poster->Post([self, gotoNextSong, stop]() {
            // Runs only while the controller exists: it is the posted call's context.
            // A fade to stop stops first, so the song changes only when the player
            // still reports itself faded afterwards.
            if (stop && self->player) {
                self->player->Stop();
            }
            emit self->FadeComplete(gotoNextSong);
        });
    };
}

void MusicalMainController::Fade_(int fadeTimeMs)
{
    if (!player || !player->GetIsPlaying()) {
        return;
    }
    player->Fade(FadeCompletion_(true, false), FadeSeconds(fadeTimeMs));
}

void MusicalMainController::FadeTo_(int fadeTimeMs, double targetVolumerPercent)
{
    if (!player) {
        return;
    }
    player->FadeTo(
        FadeCompletion_(false, false), FadeSeconds(fadeTimeMs), static_cast<float>(targetVolumerPercent));
}

void MusicalMainController::FadeToStop_(int fadeTimeMs)
{
    if (!player || !player->GetIsPlaying()) {
        return;
    }
    player->Fade(FadeCompletion_(true, true), FadeSeconds(fadeTimeMs));
}

void MusicalMainController::FadeComplete_(bool gotoNextSong)
{
    if (!player) {
        return;
    }
    if (player->GetIsFaded() && gotoNextSong) {
        player->NextSong();
    }
    player->CancelFade();
}

void MusicalMainController::JumpToBar_(QString barNum)
{
    if (!player) {
        return;
    }
    onClearOscQueue();
    const bool result = player->SeekToBar(barNum.toStdString());
    emit JumpToBarResult(result);
}

void MusicalMainController::JumpToBarStartRequested()
{
    if (QObject* window = GetQmlObject()) {
        QMetaObject::invokeMethod(window, "startJumpToBar");
    }
}

void MusicalMainController::JumpPlayheadByTicks_(int tickDelta)
{
    if (!player) {
        return;
    }
    const bool wasPlaying = player->GetIsPlaying();
    if (wasPlaying) {
        player->Pause(false);
    }
    // A jump back past the song's beginning asks for tick 0 (not a tick near the
    // top of the range); the player keeps every seek within the song.
    const std::int64_t target = static_cast<std::int64_t>(player->GetTickIndex()) + tickDelta;
    player->Seek(static_cast<unsigned int>(
        std::clamp<std::int64_t>(target, 0, std::numeric_limits<std::uint32_t>::max())));
    if (wasPlaying) {
        player->Play();
    }
}

void MusicalMainController::SeekNextBarRequested_()
{
    if (showManager && showManager->GetPlayer()) {
        showManager->GetPlayer()->SeekToNextMeasure();
    }
}

void MusicalMainController::SeekPrevBarRequested_()
{
    if (showManager && showManager->GetPlayer()) {
        showManager->GetPlayer()->SeekToPreviousMeasure();
    }
}

void MusicalMainController::SeekNextMarkerRequested_()
{
    if (showManager && showManager->GetPlayer()) {
        showManager->GetPlayer()->SeekRight();
    }
}

void MusicalMainController::SeekPrevMarkerRequested_()
{
    if (showManager && showManager->GetPlayer()) {
        showManager->GetPlayer()->SeekLeft();
    }
}

void MusicalMainController::ZoomInRequested_()
{
    if (QObject* timeline = WindowObjectProperty_("timelineControl")) {
        QMetaObject::invokeMethod(
            timeline, "zoomin", Q_ARG(QVariant, QVariant(0.6)), Q_ARG(QVariant, QVariant(true)));
    }
}

void MusicalMainController::ZoomOutRequested_()
{
    if (QObject* timeline = WindowObjectProperty_("timelineControl")) {
        QMetaObject::invokeMethod(
            timeline, "zoomout", Q_ARG(QVariant, QVariant(0.6)), Q_ARG(QVariant, QVariant(true)));
    }
}

} // namespace mivo::qt
