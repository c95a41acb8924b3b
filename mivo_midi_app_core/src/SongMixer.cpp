/*
 * Keeps the mixer settings of one song: a BellwynTrackSettings per track id, a copy of each
 * track's name, the song number and a song-wide vocal-mute flag. A mixer is built either from a
 * song's voice tracks, taking each track's name and default program change, or from a stream. A
 * stream section holds, in order, a short-string magic, the song number, the mute flag as one
 * byte, a 16-bit track count and then each track's own settings; WriteToStream writes and
 * LoadFromStream reads that order. TestSerialization writes into memory and reads the bytes back
 * to check the round trip.
 */
#include "mivo_midi_app_core/SongMixer.h"

#include <sstream>
#include <stdexcept>

#include "MixerStreamFormat.h"
#include "mivo_midi_app_core/MixerInvalidFileError.h"
#include "mivo_midi_app_core/MixerIoError.h"

namespace {

// Written first and checked first on load; a section that starts with any other short string is
// rejected as MixerInvalidFileError.
constexpr const char* kSectionMagic = "BellwynSongMixer";

// Throws the type std::map::at throws for a missing key, so callers see an unknown track id as
// std::out_of_range.
[[noreturn]] void ThrowNoSuchKey()
{
    throw std::out_of_range("invalid map<K, T> key");
}

} // namespace

// Vocal tracks start muted (1), and both maps start empty.
SongMixer::SongMixer()
    : vocalTracksAreMuted_(1)
{
}

SongMixer::SongMixer(
    const std::string& songNumber, const kit::ptr_map<unsigned short, mivo_midi::VoiceTrack>& voiceTracks)
    : songNumber(songNumber)
    , vocalTracksAreMuted_(1)
{
    // Each voice track gives one settings entry keyed by its id, and its name also goes into
    // trackNames, so both maps end up with the same keys.
    for (const auto& [trackId, track] : voiceTracks) {
        trackSettings.emplace(
            trackId, BellwynTrackSettings(trackId, track->GetTrackName(), track->GetDefaultProgramChange()));
        trackNames.emplace(trackId, track->GetTrackName());
    }
}

SongMixer::SongMixer(std::istream& in)
    : SongMixer()
{
    LoadFromStream(in);
}

SongMixer::SongMixer(const SongMixer& other) = default;
SongMixer::SongMixer(SongMixer&& other) noexcept = default;
SongMixer& SongMixer::operator=(const SongMixer& other) = default;
SongMixer& SongMixer::operator=(SongMixer&& other) noexcept = default;
SongMixer::~SongMixer() = default;

bool SongMixer::GetHasTrackId(unsigned short trackId) const
{
    return trackSettings.count(trackId) != 0;
}

std::string SongMixer::GetTrackName(unsigned short trackId) const
{
    return GetTrackSettings(trackId).GetTrackName();
}

// An unknown id throws instead of inserting an entry, so lookups never grow the map.
BellwynTrackSettings& SongMixer::GetTrackSettings(unsigned short trackId)
{
    auto it = trackSettings.find(trackId);
    if (it == trackSettings.end()) {
        ThrowNoSuchKey();
    }
    return it->second;
}

const BellwynTrackSettings& SongMixer::GetTrackSettings(unsigned short trackId) const
{
    // Reuses the non-const lookup, which only finds and returns, so casting away const changes
    // nothing.
    return const_cast<SongMixer*>(this)->GetTrackSettings(trackId);
}

void SongMixer::SetVocalTracksAreMuted(bool muted)
{
    // Stored as 1 or 0 because WriteToStream writes it as one byte. Only tracks whose settings
    // report GetIsVocalTrack follow the flag; other tracks keep their mute state.
    vocalTracksAreMuted_ = muted ? 1 : 0;
    for (auto& [trackId, settings] : trackSettings) {
        if (settings.GetIsVocalTrack()) {
            settings.SetIsMuted(muted);
        }
    }
}

void SongMixer::ToggleVocalTracksAreMuted()
{
    SetVocalTracksAreMuted(!GetVocalTracksAreMuted());
}

void SongMixer::ResetToDefaultSettings()
{
    // The flag returns to its constructor value; each track resets through its own
    // ResetToDefaultSettings.
    vocalTracksAreMuted_ = 1;
    for (auto& [trackId, settings] : trackSettings) {
        settings.ResetToDefaultSettings();
    }
}

void SongMixer::LoadFromStream(std::istream& in)
{
    using namespace mixer_stream;
    // Both maps are emptied before anything is read, so a load that throws leaves the mixer
    // without the tracks it had.
    trackSettings.clear();
    trackNames.clear();
    if (ReadShortString(in) != kSectionMagic) {
        throw MixerInvalidFileError("Found invalid SongMixer section.");
    }
    songNumber = ReadShortString(in);
    // Kept as read; the byte is not narrowed to 0 or 1.
    vocalTracksAreMuted_ = ReadU8(in);
    const std::uint16_t trackCount = ReadU16(in);
    const cmn::FileVersion version;
    for (std::uint16_t i = 0; i < trackCount; ++i) {
        BellwynTrackSettings settings(in, version);
        const unsigned short trackId = settings.GetTrackId();
        // emplace keeps the first entry for an id, and its false result marks a repeated id, which
        // rejects the whole file.
        if (!trackSettings.emplace(trackId, settings).second) {
            throw MixerInvalidFileError("Found two tracks with the same trackId");
        }
        trackNames[trackId] = settings.GetTrackName();
    }
}

void SongMixer::WriteToStream(std::ostream& out)
{
    using namespace mixer_stream;
    WriteShortString(out, kSectionMagic);
    WriteShortString(out, songNumber);
    WriteU8(out, vocalTracksAreMuted_);
    // Tracks follow in ascending trackId, the map's order.
    WriteU16(out, static_cast<std::uint16_t>(trackSettings.size()));
    for (auto& [trackId, settings] : trackSettings) {
        settings.WriteToStream(out);
    }
}

void SongMixer::TestSerialization()
{
    // Opened for both writing and reading, so the bytes just written can be parsed from the same
    // buffer.
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    WriteToStream(stream);
    // Both positions go back to 0 so that reading starts at the magic string written first.
    stream.seekp(0);
    stream.seekg(0);
    // The stream constructor runs LoadFromStream, which throws on a malformed section before any
    // field is compared.
    const SongMixer copy(stream);
    if (copy.songNumber != songNumber) {
        throw MixerIoError("Bad song number.");
    }
    if (copy.vocalTracksAreMuted_ != vocalTracksAreMuted_) {
        throw MixerIoError("Bad vocalTracksAreMuted_");
    }
    if (copy.trackSettings.size() != trackSettings.size()) {
        throw MixerIoError("Bad track count.");
    }
    // The round trip of each track's own fields is checked by its BellwynTrackSettings.
    for (auto& [trackId, settings] : trackSettings) {
        settings.TestSerialization();
    }
}
