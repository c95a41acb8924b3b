#pragma once

#include <mivo_midi_app_core/MidiShowControl.h>
#include <mivo_midi_app_core/mivo_midi_app_core_export.h>

#include <mivo_midi/ClickTrack.h>

#include <functional>
#include <string>

// A MIDI show control whose buffers carry the click: at the end of every buffer
// fill it adds the clicks of the ticks the buffer plays (mivo_midi::ClickTrack
// says what they are) at the song's own level; the output scales them by the
// player's click volume as it sends them (MidiOutput::SetClickLevel). A product's
// concrete show control derives from it to have an audible click, and supplies
// the show's streams and how-to-play object as for MidiShowControl.
//
// Threads: as MidiShowControl. The click level callback runs on whichever
// thread asks VolumeAtTick: it must only read (an atomic, say), never block.
class MIVO_MIDI_APP_CORE_EXPORT MidiShowControlWithClick : public MidiShowControl {
public:
    static constexpr const char* kClickTrackName = "Click";

    // `clickLevel` gives the click's level from 0 (silent) to 1: the player's
    // click volume (Player::GetVolume(mivo_audio::VolumeType::Click)).
    MidiShowControlWithClick(ActiveSongNumber& activeSongNumber, mivo_midi::ShowData& showData,
        UserControls& userControls, MidiClock& clock, std::function<bool()> loadNextSongAttacca,
        std::function<bool()> seekToCaesuraStop, std::function<void()> hitCaesura,
        std::function<double()> clickLevel);

    void LoadSong() override;
    void NotifyNewChangeLog() override;
    // The click track's level at a tick is the click level (clamped to 0..1)
    // times the song's own level there; every other track has the song's.
    double VolumeAtTick(const std::string& trackName, unsigned int tick) override;
    using MidiShowControl::VolumeAtTick;

private:
    void DoExtraBufferSettings_(MidiBuffer& buffer) override;
    // The loaded song and its click regions, after a load or an edit.
    void ReloadClick_();

    std::function<double()> clickLevel_;
    mivo_midi::ClickTrack click_;
};
