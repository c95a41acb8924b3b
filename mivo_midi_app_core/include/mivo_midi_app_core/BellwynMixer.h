#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>

#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_player_core/ActiveSongNumber.h>

#include "mivo_midi_app_core/Mixer.h"
#include "mivo_midi_app_core/SongMixer.h"
#include "mivo_midi_app_core/mivo_midi_app_core_export.h"

class MidiPlayer;

// The product's mixer: a SongMixer for every song of the loaded show. Track
// operations act on the song that `ActiveSongNumber` holds at the time of the
// call; a track or song the mixer does not hold throws std::out_of_range.
//
// Created for a loaded show, after its player: it loads the show folder's
// settings file and keeps it when its songs and tracks still match the show,
// otherwise it starts from the show's defaults. The file is written when the
// mixer is destroyed, which must happen before the player goes, and whenever
// its owner saves it (SaveToFile; HasUnsavedChanges says whether it is due).
//
// Every change that can be heard goes to the player at once, and every song
// the player loads gets that song's stored mix. A track that is silent (muted
// by its own mute or by another track's solo) receives nothing but its mute;
// it gets its volume, pan and program when it becomes audible again.
//
// Threads: the GUI thread and whichever thread sends songLoaded or
// currentProgramIds. Every access to settings holds the mixer's lock; the
// active song number's reader lock is taken inside it. The lock is always
// released before the player or the GUI is called, so the mixer never holds it
// while the player takes its own.
class MIVO_MIDI_APP_CORE_EXPORT BellwynMixer : public Mixer {
public:
    using ProgramMap = std::map<unsigned short, unsigned char>;

    // The show data is read here only; the active song number and the player
    // are kept and must outlive the mixer.
    BellwynMixer(
        ActiveSongNumber& activeSongNumber, const mivo_midi::ShowData& showData, MidiPlayer& midiPlayer);
    // The player's own active song number and the show of its show control.
    explicit BellwynMixer(MidiPlayer& midiPlayer);
    ~BellwynMixer() override;

    std::uint8_t GetTrackVolume(unsigned short trackId) const;
    std::uint8_t GetTrackPan(unsigned short trackId) const;
    // The track's own program; else the one last reported as sounding since
    // the song was loaded; else the show's default program.
    std::uint8_t GetTrackProgramId(unsigned short trackId) const;
    bool GetTrackHasProgramId(unsigned short trackId) const;
    std::uint8_t GetTrackDefaultProgramId(unsigned short trackId) const;
    bool GetTrackIsMuted(unsigned short trackId) const;
    bool GetTrackIsSoloed(unsigned short trackId) const;
    bool GetTrackIsMutedByOtherSolo(unsigned short trackId) const;
    bool GetTrackIsVocalTrack(unsigned short trackId) const;
    std::string GetTrackName(unsigned short trackId) const;
    std::map<unsigned short, std::string> GetTrackNamesByTrackId() const;
    bool GetVocalTracksAreMuted() const;
    // Every track of that song is silent (muted or muted by a solo), so it plays
    // nothing; false for a song without tracks or one the mixer does not hold.
    bool GetAllTracksAreMuted(const std::string& songNumber) const;

    // Stored; sent to the player only while the track is audible.
    void SetTrackVolume(unsigned short trackId, std::uint8_t volume);
    void SetTrackPan(unsigned short trackId, std::uint8_t pan);
    void SetTrackProgramId(unsigned short trackId, std::uint8_t programId);
    // Stored, then the track's whole state is sent (see SendTrackDataToPlayer_).
    void SetTrackIsMuted(unsigned short trackId, bool muted);
    void SetTrackIsMutedByOtherSolo(unsigned short trackId, bool muted);
    // Only recorded: a solo is heard through the other tracks'
    // muted-by-other-solo flags, which the caller sets.
    void SetTrackIsSoloed(unsigned short trackId, bool soloed);
    // These three change the active song, then send its whole mix.
    void SetVocalTracksAreMuted(bool muted);
    void ToggleVocalTracksAreMuted();
    // Resets the active song only.
    void ResetToDefaultSettings() override;

    // The click's level, 0 (silent) to 127 (full), as the player's click
    // volume. It belongs to the user, not to the show, so it is not stored.
    void SetClickVolume(std::uint8_t volume);

    // Tells the GUI again every program reported as sounding on a track of the
    // active song since it was loaded.
    void NotifyGuiProgramIds();

    // Round-trips every song through the file format; throws MixerIoError.
    void TestSerialization();

protected:
    void LoadFromStream(std::istream& in) override;
    void WriteToStream(std::ostream& out) override;
    // Forgets the reported programs and sends the new song's whole mix. Sends
    // nothing for a song the mixer does not hold: it runs inside the player's
    // song load, possibly on the output thread, where a throw would stop playback.
    void OnSongLoaded() override;

    // The active song's whole mix, from a copy taken under the lock: volume,
    // pan and own programs of the audible tracks, then the mute of every track.
    void SendMixerDataToPlayer_();
    // One track: its mute (own or by solo); when audible also its volume, pan
    // and, when it has one, its own program. Takes no lock.
    void SendTrackDataToPlayer_(const BellwynTrackSettings& settings);

private:
    // Stores one value of the active song's track under the lock; the player
    // gets it (through `send`) only while the track is audible.
    void SetAudibleTrackValue_(unsigned short trackId, std::uint8_t value,
        void (BellwynTrackSettings::*store)(std::uint8_t),
        void (MidiPlayer::*send)(unsigned short, unsigned char));
    // Stores one mute flag of the track under the lock, then sends the track's
    // whole state.
    void SetTrackMuteFlag_(unsigned short trackId, bool muted, void (BellwynTrackSettings::*store)(bool));
    SongMixer& GetActiveSongMixer();
    const SongMixer& GetActiveSongMixer() const;
    SongMixer* FindActiveSongMixer();
    void OnReportCurrentProgramIds(const ProgramMap& reported);
    bool ShowDataMatchesMixerData(const mivo_midi::ShowData& showData) const;
    // No song of the loaded settings is a song of `showData`.
    bool SharesNoSongWith(const mivo_midi::ShowData& showData) const;
    void RebuildFromShowData(const mivo_midi::ShowData& showData);

    // Byte-wise song-number order, which is also the file's section order.
    std::map<std::string, SongMixer> songMixers;
    // Programs reported as sounding since the last song load.
    ProgramMap currentProgramIds;
    ActiveSongNumber& activeSongNumber;
    MidiPlayer& midiPlayer;
};
