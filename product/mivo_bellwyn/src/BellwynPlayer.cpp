/*
 * Builds the product's player on StandardMidiPlayer and gives it a show control whose callbacks
 * are lambdas capturing this player. Every transport override forwards straight to the
 * StandardMidiPlayer version, so the player and the transport behave the same. The show control is
 * a member, so it outlives the Shutdown that the destructor runs.
 */
#include <mivo_bellwyn/BellwynPlayer.h>

#include <kit/Exceptions.h>

BellwynPlayer::BellwynPlayer(mivo_midi::ShowData& showData, unsigned char outputKind,
    std::shared_ptr<mivo_midi::TimeSource> timeSource)
    : StandardMidiPlayer(outputKind, "Bellwyn", std::move(timeSource))
{
    // The output exists already but asks for nothing before the first song is
    // loaded, which needs the show control.
    showControl = std::make_unique<BellwynShowControl>(
        GetActiveSongNumber(), showData, GetUserControls(), GetMidiClock(),
        [this] { return LoadNextSongAttacca(); }, [this] { return SeekToCaesuraStop(); },
        [this] { GUINotifyCaesura(); }, [this] { return GetVolume(mivo_audio::VolumeType::Click); });
}

BellwynPlayer::~BellwynPlayer()
{
    // The showControl member is destroyed only after this body, so the output stops while its
    // source still exists.
    BellwynPlayer::Shutdown();
}

void BellwynPlayer::Pause(bool fadeCompleted)
{
    StandardMidiPlayer::Pause(fadeCompleted);
}

void BellwynPlayer::Stop()
{
    StandardMidiPlayer::Stop();
}

bool BellwynPlayer::NextSong()
{
    return StandardMidiPlayer::NextSong();
}

void BellwynPlayer::PreviousSong()
{
    StandardMidiPlayer::PreviousSong();
}

void BellwynPlayer::SeekLeft()
{
    StandardMidiPlayer::SeekLeft();
}

void BellwynPlayer::SeekRight()
{
    StandardMidiPlayer::SeekRight();
}

void BellwynPlayer::LoadSong(const std::string& songNumber)
{
    StandardMidiPlayer::LoadSong(songNumber);
}

void BellwynPlayer::SetTempoScale(double scale)
{
    StandardMidiPlayer::SetTempoScale(scale);
}

void BellwynPlayer::SetTransposition(int semitones)
{
    StandardMidiPlayer::SetTransposition(semitones);
}

void BellwynPlayer::ReloadChangeLog()
{
    StandardMidiPlayer::ReloadChangeLog();
}

void BellwynPlayer::Shutdown()
{
    StandardMidiPlayer::Shutdown();
}

mivo_midi::MidiClock* BellwynPlayer::GetConductClock()
{
    try {
        // GetMidiClock throws kit::RuntimeError once the player is shut down; conductors get null
        // instead of an exception.
        return &GetMidiClock();
    } catch (const kit::RuntimeError&) {
        return nullptr; // shut down
    }
}

void BellwynPlayer::SetOutputDevice(const std::string& uid)
{
    SetAudioDevice(uid);
}
