/*
 * Implements the Player's helpers that lean on ShowControl and the GUI update: continuing,
 * stepping by measure, caesura and jump queries, and master and click volume. Seeks by measure
 * start from the tick the GUI shows. Master volume takes fadeMutex_, shared with the fade code, so
 * a volume change and a running fade do not both set the gain.
 */
#include <mivo_player_core/Player.h>

#include <mivo_player_core/ShowControl.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <mivo_core/notify/GuiDispatcher.h>

#include <algorithm>

Player::Player(const std::string& name)
    : name_(name)
{
}

Player::~Player()
{
    // Fades are stopped first, so the fade thread has finished before the members it uses are
    // destroyed.
    StopFades_();
}

void Player::Continue()
{
    // While playing, this leaves the current flow-control section; otherwise it starts playback.
    // FlowControlExit below routes back here.
    if (IsPlaying()) {
        GetShowControl().FlowControlExit();
        return;
    }
    Play();
}

unsigned int Player::StepBackFrom_()
{
    const unsigned int shown = GetGuiUpdate().GetTickIndex();
    const mivo_midi::SongData* song = GetShowControl().GetSongData();
    if (!IsPlaying() || !song) {
        return shown;
    }
    // A marker or bar line passed less than a beat ago is the one stood on:
    // asking twice in a row while playing goes back twice.
    const unsigned int grace = song->GetTicksPerQuarterNote();
    // Take 480 ticks per quarter with the GUI at tick 1000: the search starts from 521, so a bar
    // line at 960, passed 40 ticks ago, is skipped. Below tick 480 the search starts at 0.
    return shown >= grace ? shown - grace + 1 : 0;
}

void Player::SeekToNextMeasure()
{
    // When no later bar exists, the position stays where it is.
    if (const auto bar = GetShowControl().GetBarAfter(GetGuiUpdate().GetTickIndex())) {
        Seek(*bar);
    }
}

void Player::SeekToPreviousMeasure()
{
    Seek(GetShowControl().GetBarBefore(StepBackFrom_()));
}

void Player::FlowControlExit()
{
    Continue();
}

void Player::SetAttaccaState(bool) { }

unsigned int Player::GetMinStartTickIndex()
{
    return GetShowControl().GetMinStartTickIndex();
}

void Player::SetVolume(double level)
{
    SetVolume(level, mivo_audio::VolumeType::Master);
}

void Player::SetVolume(double level, mivo_audio::VolumeType type)
{
    // Levels are clamped to 0..1. A click volume change only updates its stored value and sends no
    // status.
    level = std::clamp(level, 0.0, 1.0);
    if (type == mivo_audio::VolumeType::Click) {
        clickVolume_.store(level);
        return;
    }
    {
        std::lock_guard lock(fadeMutex_);
        masterVolume_.store(level);
        // A fade owns the gain until it is cancelled: a fade to silence stays
        // silent, and the end of a fade to a level sets the volume anyway.
        if (runningFadeId_ == 0 && !faded_.load()) {
            ApplyMasterGain_(level, 0.0, 0);
        }
    }
    // The GUI gets thousandths, rounded; for example, 0.7505 becomes 751.
    notify::guiDispatcher.SendStatusVolume(static_cast<int>(level * 1000.0 + 0.5));
}

double Player::GetVolume()
{
    return GetVolume(mivo_audio::VolumeType::Master);
}

double Player::GetVolume(mivo_audio::VolumeType type)
{
    return (type == mivo_audio::VolumeType::Click ? clickVolume_ : masterVolume_).load();
}

void Player::ShowPositionOnGui()
{
    GetGuiUpdate().UpdateOnce();
}

gui::GuiUpdate& Player::GetGuiUpdate()
{
    return gui::GetGuiUpdate();
}

void Player::SetGuiUpdate(std::unique_ptr<gui::GuiUpdate> update)
{
    gui::SetGuiUpdate(std::move(update));
}

bool Player::HasPendingCaesura()
{
    return GetShowControl().HasPendingCaesura();
}

bool Player::CurrentSongIsAttacca()
{
    return GetShowControl().IsAttacca();
}

void Player::GUINotifyCaesura()
{
    notify::guiDispatcher.SendCaesura(GetShowControl().GetCaesuraTickIndex());
}

bool Player::GetJump()
{
    return GetShowControl().GetJump();
}

void Player::ClearJump()
{
    GetShowControl().ClearJump();
}

unsigned int Player::GetJumpForVampRepeatOrCut()
{
    return GetShowControl().GetLastJumpTargetTickIndex();
}

bool Player::GetFermataCanceledCaesura()
{
    return GetShowControl().GetFermataCanceledCaesura();
}

void Player::ResetPlayerNoFillBuffers()
{
    GetShowControl().FullReset();
    GetGuiUpdate().Reset();
}
