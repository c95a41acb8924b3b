#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>

#include <mivo_midi/ShowData.h>
#include <mivo_player_core/ActiveSongNumber.h>

#include "mivo_midi_app_core/Mixer.h"
#include "mivo_midi_app_core/SongMixer.h"
#include "mivo_midi_app_core/mivo_midi_app_core_export.h"

// The product's mixer: a SongMixer for every song of the loaded show. Track
// operations act on the song that `ActiveSongNumber` holds at the time of the
// call; a track or song the mixer does not hold throws std::out_of_range.
//
// Created for a loaded show: it loads the show folder's settings file and keeps
// it when its songs and tracks still match the show, otherwise it starts from
// the show's defaults. The file is written when the mixer is destroyed.
//
// Threads: the GUI thread and whichever thread sends songLoaded or
// currentProgramIds. Every access to settings holds the mixer's lock; the
// active song number's reader lock is taken inside it.
class MIVO_MIDI_APP_CORE_EXPORT BellwynMixer : public Mixer {
public:
    using ProgramMap = std::map<unsigned short, unsigned char>;

    BellwynMixer(ActiveSongNumber& activeSongNumber, const mivo_midi::ShowData& showData);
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

    void SetTrackVolume(unsigned short trackId, std::uint8_t volume);
    void SetTrackPan(unsigned short trackId, std::uint8_t pan);
    void SetTrackProgramId(unsigned short trackId, std::uint8_t programId);
    void SetTrackIsMuted(unsigned short trackId, bool muted);
    void SetTrackIsMutedByOtherSolo(unsigned short trackId, bool muted);
    // Only recorded: a solo is heard through the other tracks'
    // muted-by-other-solo flags, which the caller sets.
    void SetTrackIsSoloed(unsigned short trackId, bool soloed);
    void SetVocalTracksAreMuted(bool muted);
    void ToggleVocalTracksAreMuted();
    // Resets the active song only.
    void ResetToDefaultSettings() override;

    // Round-trips every song through the file format; throws MixerIoError.
    void TestSerialization();

protected:
    void LoadFromStream(std::istream& in) override;
    void WriteToStream(std::ostream& out) override;
    void OnSongLoaded() override;

private:
    SongMixer& GetActiveSongMixer();
    const SongMixer& GetActiveSongMixer() const;
    void OnReportCurrentProgramIds(const ProgramMap& reported);
    bool ShowDataMatchesMixerData(const mivo_midi::ShowData& showData) const;
    void RebuildFromShowData(const mivo_midi::ShowData& showData);

    // Byte-wise song-number order, which is also the file's section order.
    std::map<std::string, SongMixer> songMixers;
    // Programs reported as sounding since the last song load.
    ProgramMap currentProgramIds;
    ActiveSongNumber& activeSongNumber;
};
