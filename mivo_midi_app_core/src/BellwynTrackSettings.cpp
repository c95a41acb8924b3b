/*
 * Holds one voice track's mixer record: volume, pan, an optional user program (-1 for none), the
 * default program, and the mute, solo and muted-by-solo flags. Whether a track is vocal is never
 * stored; it is derived from the track name each time a record is built or read. Records are
 * written and read field by field in one fixed binary order, and TestSerialization checks that
 * order by round trip.
 */
#include "mivo_midi_app_core/BellwynTrackSettings.h"

#include <sstream>
#include <stdexcept>

#include "MixerStreamFormat.h"
#include "mivo_midi_app_core/MixerIoError.h"

// Exact, case-sensitive matches only. Any other name, including an empty one, counts as vocal.
const std::set<std::string> nonVocalTrackNames { "Piano", "Piano/Conductor", "Guitar", "Bass", "Drum Kit",
    "Drums" };

bool BellwynTrackSettings::IsVocalTrackName(const std::string& name)
{
    return nonVocalTrackNames.count(name) == 0;
}

// The base for the stream constructor: every field is overwritten by LoadFromStream, and
// isVocalTrack is recomputed there.
BellwynTrackSettings::BellwynTrackSettings()
    : volume(kDefaultVolume)
    , pan(kDefaultPan)
    , programId(-1)
    , defaultProgramId(0)
    , isMuted(0)
    , isSoloed(0)
    , isMutedByOtherSolo(0)
    , isVocalTrack(true)
{
}

BellwynTrackSettings::BellwynTrackSettings(
    unsigned short trackId, const std::string& trackName, std::uint8_t defaultProgramId)
    : TrackSettings(trackId, trackName)
    , volume(kDefaultVolume)
    , pan(kDefaultPan)
    , programId(-1)
    , defaultProgramId(defaultProgramId)
    , isMuted(0)
    , isSoloed(0)
    , isMutedByOtherSolo(0)
    , isVocalTrack(IsVocalTrackName(trackName))
{
    // Vocal tracks start muted. For example, "Soprano" starts muted while "Bass" does not.
    isMuted = isVocalTrack ? 1 : 0;
}

BellwynTrackSettings::BellwynTrackSettings(std::istream& in, const cmn::FileVersion& version)
    : BellwynTrackSettings()
{
    LoadFromStream(in, version);
}

BellwynTrackSettings::BellwynTrackSettings(const BellwynTrackSettings& other) = default;

BellwynTrackSettings& BellwynTrackSettings::operator=(const BellwynTrackSettings& other) = default;

BellwynTrackSettings::~BellwynTrackSettings() = default;

// Callers check GetHasProgramId first; a record without a user program throws std::logic_error.
std::uint8_t BellwynTrackSettings::GetProgramId() const
{
    if (programId < 0) {
        throw std::logic_error("Does not have programId. Cannot return programId.");
    }
    return static_cast<std::uint8_t>(programId);
}

// Id, name, default program and vocal-ness stay as they are. The mute returns to the vocal rule
// used at construction.
void BellwynTrackSettings::ResetToDefaultSettings()
{
    volume = kDefaultVolume;
    pan = kDefaultPan;
    programId = -1;
    isMuted = isVocalTrack ? 1 : 0;
    isSoloed = 0;
    isMutedByOtherSolo = 0;
}

// The version is ignored. Fields must be read in exactly the order WriteToStream writes them.
void BellwynTrackSettings::LoadFromStream(std::istream& in, const cmn::FileVersion& /*version*/)
{
    using namespace mixer_stream;
    trackId = ReadU16(in);
    trackName = ReadShortString(in);
    volume = ReadU8(in);
    pan = ReadU8(in);
    // Read as a signed 16-bit value, so -1 (no user program) survives the round trip.
    programId = ReadI16(in);
    defaultProgramId = ReadU8(in);
    isMuted = ReadU8(in);
    isSoloed = ReadU8(in);
    isMutedByOtherSolo = ReadU8(in);
    isVocalTrack = IsVocalTrackName(trackName);
}

void BellwynTrackSettings::WriteToStream(std::ostream& out)
{
    using namespace mixer_stream;
    WriteU16(out, trackId);
    WriteShortString(out, trackName);
    WriteU8(out, volume);
    WriteU8(out, pan);
    WriteI16(out, programId);
    WriteU8(out, defaultProgramId);
    WriteU8(out, isMuted);
    WriteU8(out, isSoloed);
    WriteU8(out, isMutedByOtherSolo);
}

void BellwynTrackSettings::TestSerialization()
{
    // Round-trips through an in-memory binary stream. isVocalTrack is not compared because it is
    // derived from the name, not stored.
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    WriteToStream(stream);
    // Both positions are reset so the copy reads from the first byte that was written.
    stream.seekp(0);
    stream.seekg(0);
    const BellwynTrackSettings copy(stream, cmn::FileVersion());

    auto check = [](bool same, const char* message) {
        if (!same) {
            throw MixerIoError(message);
        }
    };
    check(copy.trackId == trackId, "Bad track id.");
    check(copy.trackName == trackName, "Bad track name.");
    check(copy.volume == volume, "Bad track volume.");
    check(copy.pan == pan, "Bad track pan.");
    check(copy.programId == programId, "Bad track programId.");
    check(copy.defaultProgramId == defaultProgramId, "Bad track defaultProgramId.");
    check(copy.isMuted == isMuted, "Bad track isMuted.");
    check(copy.isSoloed == isSoloed, "Bad track isSoloed.");
    check(copy.isMutedByOtherSolo == isMutedByOtherSolo, "Bad track isMutedByOtherSolo.");
}
