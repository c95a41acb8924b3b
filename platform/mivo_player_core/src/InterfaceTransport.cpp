#include <mivo_player_core/Interface.h>

#include <mivo_player_core/InterfacePlayerTransport.h>
#include <mivo_player_core/Player.h>

void Interface::Play()
{
    GetPlayer().Play();
}

void Interface::Pause(bool unused)
{
    Transport().Pause(unused);
}

void Interface::Continue()
{
    GetPlayer().Continue();
}

void Interface::Stop()
{
    Transport().Stop();
}

bool Interface::IsStopped()
{
    return GetPlayer().GetPlayerState() == Player::Stopped;
}

void Interface::FlowControlExit()
{
    GetPlayer().FlowControlExit();
}

bool Interface::NextSong()
{
    return Transport().NextSong();
}

void Interface::PrevSong()
{
    Transport().PreviousSong();
}

void Interface::Fade(std::function<void()> done, float seconds)
{
    GetPlayer().Fade(std::move(done), seconds);
}

void Interface::FadeTo(std::function<void()> done, float seconds, float level)
{
    GetPlayer().FadeTo(std::move(done), seconds, level);
}

void Interface::CancelFade()
{
    GetPlayer().CancelFade();
}

bool Interface::GetIsPlaying()
{
    return GetPlayer().IsPlaying();
}

bool Interface::GetIsPaused()
{
    return GetPlayer().GetPlayerState() == Player::Paused;
}

bool Interface::GetIsFaded()
{
    return GetPlayer().GetIsFaded();
}

void Interface::SetTempoScale(double scale)
{
    Transport().SetTempoScale(scale);
}

void Interface::SetTransposition(int semitones)
{
    Transport().SetTransposition(semitones);
}
