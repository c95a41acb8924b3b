#include <mivo_player_core/Player.h>

#include <gui/GuiUpdate.h>
#include <mivo_player_core/ShowControl.h>

#include <notify/GuiDispatcher.h>

#include <algorithm>

Player::Player(const std::string& name)
    : name_(name)
{
}

Player::~Player()
{
    StopFades_();
}

void Player::Continue()
{
    Play();
}

namespace {

// Downbeat ticks of the song, ascending.
std::vector<unsigned int> Downbeats(const mivo_midi::SongData& song)
{
    std::vector<unsigned int> ticks;
    for (const TL::BarsBeats& b : song.GetBarsBeats()) {
        if (b.beat == 1) {
            ticks.push_back(b.tick);
        }
    }
    return ticks;
}

} // namespace

void Player::SeekToNextMeasure()
{
    const mivo_midi::SongData* song = GetShowControl().GetSongData();
    if (!song) {
        return;
    }
    const unsigned int tick = GetShowControl().GetTickIndex();
    const auto bars = Downbeats(*song);
    auto it = std::upper_bound(bars.begin(), bars.end(), tick);
    if (it != bars.end() && *it <= GetShowControl().GetEndTickIndex()) {
        Seek(*it);
    }
}

void Player::SeekToPreviousMeasure()
{
    const mivo_midi::SongData* song = GetShowControl().GetSongData();
    if (!song) {
        return;
    }
    const unsigned int tick = GetShowControl().GetTickIndex();
    const auto bars = Downbeats(*song);
    auto it = std::lower_bound(bars.begin(), bars.end(), tick);
    Seek(it == bars.begin() ? GetShowControl().GetStartTickIndex() : *std::prev(it));
}

void Player::FlowControlExit()
{
    GetShowControl().FlowControlExit();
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
