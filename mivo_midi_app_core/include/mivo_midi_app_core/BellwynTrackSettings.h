#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <set>
#include <string>

#include "mivo_midi_app_core/TrackSettings.h"
#include "mivo_midi_app_core/mivo_midi_app_core_export.h"

// Track names that are instruments rather than voices (exact, case-sensitive).
// Every other track is a vocal track.
MIVO_MIDI_APP_CORE_EXPORT extern const std::set<std::string> nonVocalTrackNames;

// The product's per-track mix: volume, pan, an optional program of the user's
// own, and the mute and solo flags. Flags read from a file are kept as the byte
// that was read, so a file is written back exactly as it came.
class MIVO_MIDI_APP_CORE_EXPORT BellwynTrackSettings : public TrackSettings {
public:
    static constexpr std::uint8_t kDefaultVolume = 90;
    static constexpr std::uint8_t kDefaultPan = 64;

    BellwynTrackSettings();
    // A record with the defaults for the show's track.
    BellwynTrackSettings(unsigned short trackId, const std::string& trackName, std::uint8_t defaultProgramId);
    // A default record, then LoadFromStream.
    BellwynTrackSettings(std::istream& in, const cmn::FileVersion& version);
    BellwynTrackSettings(const BellwynTrackSettings& other);
    BellwynTrackSettings& operator=(const BellwynTrackSettings& other);
    ~BellwynTrackSettings() override;

    void LoadFromStream(std::istream& in, const cmn::FileVersion& version) override;
    void WriteToStream(std::ostream& out) override;
    void TestSerialization() override;

    std::uint8_t GetVolume() const { return volume; }
    std::uint8_t GetPan() const { return pan; }
    bool GetHasProgramId() const { return programId >= 0; }
    // Throws std::logic_error when the track has no program of its own.
    std::uint8_t GetProgramId() const;
    std::uint8_t GetDefaultProgramId() const { return defaultProgramId; }
    bool GetIsMuted() const { return isMuted != 0; }
    bool GetIsSoloed() const { return isSoloed != 0; }
    bool GetIsMutedByOtherSolo() const { return isMutedByOtherSolo != 0; }
    // The track is silent: muted by the user or by another track's solo.
    bool GetIsMutedByMuteOrSolo() const { return GetIsMuted() || GetIsMutedByOtherSolo(); }
    bool GetIsVocalTrack() const { return isVocalTrack; }

    void SetVolume(std::uint8_t value) { volume = value; }
    void SetPan(std::uint8_t value) { pan = value; }
    void SetProgramId(std::uint8_t value) { programId = value; }
    void SetNoProgramId() { programId = -1; }
    void SetIsMuted(bool value) { isMuted = value ? 1 : 0; }
    void SetIsSoloed(bool value) { isSoloed = value ? 1 : 0; }
    void SetIsMutedByOtherSolo(bool value) { isMutedByOtherSolo = value ? 1 : 0; }

    // Everything the user can change goes back to the show's defaults.
    void ResetToDefaultSettings();

    static bool IsVocalTrackName(const std::string& name);

private:
    std::uint8_t volume;
    std::uint8_t pan;
    std::int16_t programId;
    std::uint8_t defaultProgramId;
    // The flag bytes as stored: 0 is false, anything else true.
    std::uint8_t isMuted;
    std::uint8_t isSoloed;
    std::uint8_t isMutedByOtherSolo;
    bool isVocalTrack;
};
