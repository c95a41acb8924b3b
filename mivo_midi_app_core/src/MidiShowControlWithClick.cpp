#include <mivo_midi_app_core/MidiShowControlWithClick.h>

#include <algorithm>
#include <cmath>

MidiShowControlWithClick::MidiShowControlWithClick(ActiveSongNumber& activeSongNumber,
    mivo_midi::ShowData& showData, UserControls& userControls, MidiClock& clock,
    std::function<bool()> loadNextSongAttacca, std::function<bool()> seekToCaesuraStop,
    std::function<void()> hitCaesura, std::function<double()> clickLevel)
    : MidiShowControl(activeSongNumber, showData, userControls, clock, std::move(loadNextSongAttacca),
        std::move(seekToCaesuraStop), std::move(hitCaesura))
    , clickLevel_(std::move(clickLevel))
{
}

void MidiShowControlWithClick::LoadSong()
{
    MidiShowControl::LoadSong();
    ReloadClick_();
}

void MidiShowControlWithClick::NotifyNewChangeLog()
{
    MidiShowControl::NotifyNewChangeLog();
    ReloadClick_();
}

void MidiShowControlWithClick::ReloadClick_()
{
    click_.Load(GetSongData(), GetClickRegions());
}

double MidiShowControlWithClick::VolumeAtTick(const std::string& trackName, unsigned int tick)
{
    const double song = MidiShowControl::VolumeAtTick(trackName, tick);
    if (trackName != kClickTrackName) {
        return song;
    }
    const double level = clickLevel_ ? clickLevel_() : 1.0;
    // A level that is no number silences the click rather than deafening anyone.
    return std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0) * song;
}

void MidiShowControlWithClick::DoExtraBufferSettings_(MidiBuffer& buffer)
{
    const unsigned int from = buffer.GetTickIndex();
    // At the song's own level: the output applies the click volume as it sends
    // each click, so that a change is heard from the next click, not once the
    // clicks prepared ahead have played.
    click_.Enqueue(
        from, GetLastBufferEndTickIndex(), MidiShowControl::VolumeAtTick(kClickTrackName, from), buffer);
}
