#pragma once

#include <mivo_bellwyn/BellwynPlayer.h>
#include <mivo_bellwyn/BellwynPlayerOptions.h>

#include <mivo_midi_app_core/BellwynMixer.h>
#include <mivo_midi_app_core/MidiInterface.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mivo_midi {
class MidiOutput;
}

// The product's player class: the handle of a loaded show over the product's MIDI
// player, with the per-song track mixer (settings kept in the show folder's
// "mixersettings"). Construction loads the show's first song.
//
// The track operations act on the loaded song; a track the song does not have
// throws std::out_of_range.
class BellwynInterface : public MidiInterface {
public:
    // Throws what the handle's construction throws (see Interface).
    BellwynInterface(
        const std::string& showFolder, const std::string& dataFolder, BellwynPlayerOptions options = {});
    // Shuts down first, then the mixer (which saves its file) goes before the player.
    ~BellwynInterface() override;

    std::map<std::string, std::string, kit::NumericStringCompare> GetSongNamesBySongNumber() override;
    unsigned int GetCurrentStartTickIndex() override;
    std::vector<std::string> GetSongsWhoseTracksAllStartMuted() override;

    // --- Mixer of the loaded song ---
    std::map<unsigned short, std::string> GetTrackNamesByTrackId();
    std::uint8_t GetTrackVolume(unsigned short trackId);
    std::uint8_t GetTrackPan(unsigned short trackId);
    // The program the track plays now.
    std::uint8_t GetTrackProgramId(unsigned short trackId);
    bool GetTrackIsMuted(unsigned short trackId);
    bool GetTrackIsSoloed(unsigned short trackId);
    bool GetTrackIsMutedByOtherSolo(unsigned short trackId);
    bool GetTrackIsVocalTrack(unsigned short trackId);
    void SetTrackVolume(unsigned short trackId, std::uint8_t volume);
    void SetTrackPan(unsigned short trackId, std::uint8_t pan);
    void SetTrackProgramId(unsigned short trackId, std::uint8_t program);
    void SetTrackIsMuted(unsigned short trackId, bool muted);
    void SetTrackIsSoloed(unsigned short trackId, bool soloed);
    void SetTrackIsMutedByOtherSolo(unsigned short trackId, bool muted);
    // 0 (silent) to 127.
    void SetClickVolume(std::uint8_t volume);
    void ResetMixerToDefaultSettings();
    // A mixer setting changed since the show's mixer settings file was last read
    // or written.
    bool GetMixerHasUnsavedChanges();
    // Writes the mixer settings file now, as the end of the show does; throws
    // MixerIoError (or std::length_error) when it cannot, leaving the file as it was.
    void SaveMixerSettings();
    // The show's mixer settings file.
    std::string GetMixerSettingsFile();

    // The player's MIDI output (tests and tools read its recorder); throws
    // kit::RuntimeError after Shutdown.
    mivo_midi::MidiOutput& GetMidiOutput();

protected:
    // Also loads the show's first song into the player.
    void LoadShowData() override;
    Player& GetPlayer() override;
    MidiPlayer& GetMidiPlayer() override;

private:
    BellwynMixer& Mixer();
    // Shutdown, then the mixer, then the player.
    void TearDown_();

    std::unique_ptr<BellwynPlayer> player;
    std::unique_ptr<BellwynMixer> mixer;
};
