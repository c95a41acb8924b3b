#include <mivo_player_core/Interface.h>

#include <mivo_player_core/InterfacePlayerTransport.h>
#include <mivo_player_core/Player.h>
#include <mivo_player_core/ShowControl.h>

void Interface::Play()
{
    // A song that has played to its end plays again from its start: from the
    // end the output would stop again before a note.
    ShowControl& show = GetShowControl();
    if (IsStopped() && show.GetTickIndex() >= show.GetEndTickIndex()) {
        Seek(show.GetStartTickIndex());
    }
    GetPlayer().Play();
}

void Interface::Pause(bool fadeCompleted)
{
    Transport().Pause(fadeCompleted);
}

void Interface::Continue()
{
    GetPlayer().Continue();
}

void Interface::Stop()
{
    // The player's Stop keeps the position (a song load relies on that); the
    // user's Stop also puts the playhead back where the song starts, its pickup
    // included.
    Transport().Stop();
    Seek(GetShowControl().GetStartTickIndex());
}

bool Interface::IsStopped()
{
    return GetPlayer().GetPlayerState() == Player::Stopped;
}

void Interface::FlowControlExit()
{
    // Held at a caesura there is nothing to leave: "Advance" resumes.
    if (GetPlayer().IsHeldAtCaesura()) {
        Continue();
        return;
    }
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
