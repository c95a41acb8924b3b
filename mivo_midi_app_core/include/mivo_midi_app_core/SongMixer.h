#pragma once

#include <istream>
#include <map>
#include <ostream>
#include <string>

#include <kit/ptr_map.h>
#include <mivo_core/mivo_midi/VoiceTrack.h>

#include "mivo_midi_app_core/BellwynTrackSettings.h"
#include "mivo_midi_app_core/mivo_midi_app_core_export.h"

// The mix of one song: a record per voice track, in ascending track id, and the
// song's switch that mutes all its vocal tracks at once. Takes no lock; the
// mixer that owns it serialises access.
class MIVO_MIDI_APP_CORE_EXPORT SongMixer {
public:
    using TrackSettingsMap = std::map<unsigned short, BellwynTrackSettings>;
    using TrackNameMap = std::map<unsigned short, std::string>;

    SongMixer();
    // Default settings for the song's voice tracks.
    SongMixer(const std::string& songNumber,
        const kit::ptr_map<unsigned short, mivo_midi::VoiceTrack>& voiceTracks);
    // An empty song mixer, then LoadFromStream.
    explicit SongMixer(std::istream& in);
    SongMixer(const SongMixer& other);
    SongMixer(SongMixer&& other) noexcept;
    SongMixer& operator=(const SongMixer& other);
    SongMixer& operator=(SongMixer&& other) noexcept;
    ~SongMixer();

    std::string GetSongNumber() const { return songNumber; }
    bool GetHasTrackId(unsigned short trackId) const;
    // Throw std::out_of_range for a track the song does not have.
    std::string GetTrackName(unsigned short trackId) const;
    BellwynTrackSettings& GetTrackSettings(unsigned short trackId);
    const BellwynTrackSettings& GetTrackSettings(unsigned short trackId) const;

    const TrackNameMap& GetTrackNamesByTrackId() const { return trackNames; }
    TrackSettingsMap& GetTrackSettingsByTrackId() { return trackSettings; }
    const TrackSettingsMap& GetTrackSettingsByTrackId() const { return trackSettings; }

    bool GetVocalTracksAreMuted() const { return vocalTracksAreMuted_ != 0; }
    // Sets the switch and mutes or unmutes every vocal track; the other tracks
    // keep their own mute.
    void SetVocalTracksAreMuted(bool muted);
    void ToggleVocalTracksAreMuted();
    void ResetToDefaultSettings();

    void LoadFromStream(std::istream& in);
    void WriteToStream(std::ostream& out);
    void TestSerialization();

private:
    std::string songNumber;
    TrackSettingsMap trackSettings;
    TrackNameMap trackNames;
    // The flag byte as stored: 0 is false, anything else true.
    std::uint8_t vocalTracksAreMuted_;
};
