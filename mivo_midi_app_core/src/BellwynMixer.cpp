/*
 * Keeps one SongMixer per song of the show, keyed by song number, and applies the active song's
 * settings to the MidiPlayer. The constructor loads the show folder's settings file through the
 * Mixer base. It rebuilds defaults from the show data when the file is missing or unreadable, or
 * when it describes other songs or tracks. Setters change a record under the mixer's lock and mark
 * the change, then send to the player after releasing the lock. A silent track is sent only its
 * mute. Bus callbacks refresh the player at each song load and keep the programs the player
 * reports, passing them on to the GUI.
 */
#include "mivo_midi_app_core/BellwynMixer.h"

#include <algorithm>

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include <mivo_core/notify/GuiDispatcher.h>
#include <mivo_player_core/mivo_audio/VolumeType.h>

#include "MixerStreamFormat.h"
#include "mivo_midi_app_core/MidiPlayer.h"
#include "mivo_midi_app_core/MixerInvalidFileError.h"

namespace {

// First field of the file. LoadFromStream rejects any stream whose leading short string differs,
// before it clears the songs already held.
constexpr const char* kFileMagic = "BellwynMixerSettings";

// A song whose every track is silent (muted, or muted by another's solo) plays
// nothing; a song without tracks is not one of them.
bool AllTracksSilent(const SongMixer& song)
{
    const auto& tracks = song.GetTrackSettingsByTrackId();
    // Starting from !tracks.empty() makes a song without tracks false. For example, tracks that
    // are muted, muted by another's solo and muted give true, while a single audible track gives
    // false.
    bool allSilent = !tracks.empty();
    for (const auto& entry : tracks) {
        allSilent = allSilent && entry.second.GetIsMutedByMuteOrSolo();
    }
    return allSilent;
}

} // namespace

BellwynMixer::BellwynMixer(
    ActiveSongNumber& activeSongNumber, const mivo_midi::ShowData& showData, MidiPlayer& midiPlayer)
    : activeSongNumber(activeSongNumber)
    , midiPlayer(midiPlayer)
{
    {
        // The lock is recursive, so the helpers below can lock it again while it is held. Other
        // threads see the whole load-or-rebuild as one step.
        std::lock_guard lock(mutex_);
        // No loaded file (missing, set aside or unreadable) means default settings for every song
        // of the show.
        if (!LoadFromFileOrSetAside_()) {
            RebuildFromShowData(showData);
        } else if (!ShowDataMatchesMixerData(showData)) {
            // Settings of this show before its songs or tracks changed are
            // simply rebuilt. Those of another show (not one song in common)
            // would be replaced unseen by the save at the end: kept aside.
            if (SharesNoSongWith(showData)) {
                SetAside_(
                    "The mixer settings file belongs to another show: none of its songs is in this one.");
            }
            // Any mismatch discards every loaded song, not just the changed ones: the rebuild
            // clears the map and gives each song of the show default settings.
            RebuildFromShowData(showData);
        }
    }
    // Only a complete mixer may be reached from the bus.
    RegisterSongLoadedCallback_();
    // A null payload is ignored. Otherwise it is read as the player's map of track id to current
    // program.
    AddCallback_(notify::names::currentProgramIds, [this](void* payload) {
        if (payload != nullptr) {
            OnReportCurrentProgramIds(*static_cast<const ProgramMap*>(payload));
        }
    });
}

// Takes the active song number and the show data from the player's own show control, so the mixer
// follows that player's show.
BellwynMixer::BellwynMixer(MidiPlayer& midiPlayer)
    : BellwynMixer(midiPlayer.GetActiveSongNumber(), midiPlayer.GetShowControl().GetShowData(), midiPlayer)
{
}

BellwynMixer::~BellwynMixer()
{
    // No callback may start once the teardown has begun.
    RemoveCallbacks_();
    // Save failures are reported instead of thrown, because an exception escaping a destructor
    // would end the program.
    try {
        SaveToFile();
    } catch (const std::exception& error) {
        ReportNotSaved_(std::string("The mixer settings were not saved: ") + error.what());
    }
}

// Every song of the show gets a SongMixer with default settings built from its voice tracks. No
// earlier setting survives.
void BellwynMixer::RebuildFromShowData(const mivo_midi::ShowData& showData)
{
    std::lock_guard lock(mutex_);
    songMixers.clear();
    for (const auto& [songNumber, song] : showData.GetSongs()) {
        songMixers.insert_or_assign(songNumber, SongMixer(songNumber, song->GetVoiceData()));
    }
}

// True when no stored song number is found in the show, including when the mixer holds no songs at
// all. For example, stored songs "12" and "40" against a show of only "7" give true.
bool BellwynMixer::SharesNoSongWith(const mivo_midi::ShowData& showData) const
{
    std::lock_guard lock(mutex_);
    return std::none_of(songMixers.begin(), songMixers.end(),
        [&](const auto& entry) { return showData.FindSong(entry.first) != nullptr; });
}

// Works in two passes. First, every song and voice track of the show must have a record with the
// same name and default program. Second, every record must still exist in the show. Volume, pan,
// mute and the other user settings are not compared.
bool BellwynMixer::ShowDataMatchesMixerData(const mivo_midi::ShowData& showData) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [songNumber, song] : showData.GetSongs()) {
        const auto found = songMixers.find(songNumber);
        if (found == songMixers.end()) {
            return false;
        }
        const SongMixer& songMixer = found->second;
        for (const auto& [trackId, track] : song->GetVoiceData()) {
            if (!songMixer.GetHasTrackId(trackId)) {
                return false;
            }
            const BellwynTrackSettings& settings = songMixer.GetTrackSettings(trackId);
            if (settings.GetTrackName() != track->GetTrackName()
                || settings.GetDefaultProgramId() != track->GetDefaultProgramChange()) {
                return false;
            }
        }
    }
    for (const auto& [songNumber, songMixer] : songMixers) {
        const mivo_midi::SongData* song = showData.FindSong(songNumber);
        if (song == nullptr) {
            return false;
        }
        for (const auto& [trackId, settings] : songMixer.GetTrackSettingsByTrackId()) {
            if (!song->GetVoiceData().contains(trackId)) {
                return false;
            }
        }
    }
    return true;
}

// The caller holds the lock. Returns null when the active song number has no SongMixer.
SongMixer* BellwynMixer::FindActiveSongMixer()
{
    auto found = songMixers.find(activeSongNumber.Get());
    return found == songMixers.end() ? nullptr : &found->second;
}

// The throwing form used by the getters and setters: with no active song mixer it throws
// std::out_of_range, as a missing map key would.
SongMixer& BellwynMixer::GetActiveSongMixer()
{
    SongMixer* active = FindActiveSongMixer();
    if (active == nullptr) {
        throw std::out_of_range("invalid map<K, T> key");
    }
    return *active;
}

const SongMixer& BellwynMixer::GetActiveSongMixer() const
{
    // Reuses the non-const lookup; nothing is modified through it.
    return const_cast<BellwynMixer*>(this)->GetActiveSongMixer();
}

std::uint8_t BellwynMixer::GetTrackVolume(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackSettings(trackId).GetVolume();
}

std::uint8_t BellwynMixer::GetTrackPan(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackSettings(trackId).GetPan();
}

// Precedence is the user's program, then the program the player last reported for this track, then
// the track's default. For example, no user program, reported 24 and default 0 give 24.
std::uint8_t BellwynMixer::GetTrackProgramId(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    const BellwynTrackSettings& settings = GetActiveSongMixer().GetTrackSettings(trackId);
    if (settings.GetHasProgramId()) {
        return settings.GetProgramId();
    }
    // OnSongLoaded clears the reports, so only programs reported since the current song loaded
    // count here.
    const auto reported = currentProgramIds.find(trackId);
    if (reported != currentProgramIds.end()) {
        return reported->second;
    }
    return settings.GetDefaultProgramId();
}

bool BellwynMixer::GetTrackHasProgramId(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackSettings(trackId).GetHasProgramId();
}

// Names, default programs and vocal-ness never change after construction; the
// lock only guards against a LoadFromFile called from outside.
std::uint8_t BellwynMixer::GetTrackDefaultProgramId(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackSettings(trackId).GetDefaultProgramId();
}

bool BellwynMixer::GetTrackIsMuted(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackSettings(trackId).GetIsMuted();
}

bool BellwynMixer::GetTrackIsSoloed(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackSettings(trackId).GetIsSoloed();
}

bool BellwynMixer::GetTrackIsMutedByOtherSolo(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackSettings(trackId).GetIsMutedByOtherSolo();
}

bool BellwynMixer::GetTrackIsVocalTrack(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackSettings(trackId).GetIsVocalTrack();
}

std::string BellwynMixer::GetTrackName(unsigned short trackId) const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackName(trackId);
}

std::map<unsigned short, std::string> BellwynMixer::GetTrackNamesByTrackId() const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetTrackNamesByTrackId();
}

bool BellwynMixer::GetAllTracksAreMuted(const std::string& songNumber) const
{
    std::lock_guard lock(mutex_);
    // An unknown song number gives false, just as a song without tracks does.
    const auto song = songMixers.find(songNumber);
    return song != songMixers.end() && AllTracksSilent(song->second);
}

bool BellwynMixer::GetVocalTracksAreMuted() const
{
    std::lock_guard lock(mutex_);
    return GetActiveSongMixer().GetVocalTracksAreMuted();
}

// The value is always stored and marked changed, but it is sent to the player only while the track
// is audible. When the track becomes audible again, SendTrackDataToPlayer_ sends the stored
// volume, pan and program. The send runs after the lock is released.
void BellwynMixer::SetAudibleTrackValue_(unsigned short trackId, std::uint8_t value,
    void (BellwynTrackSettings::*store)(std::uint8_t),
    void (MidiPlayer::*send)(unsigned short, unsigned char))
{
    bool silent = false;
    {
        std::lock_guard lock(mutex_);
        BellwynTrackSettings& settings = GetActiveSongMixer().GetTrackSettings(trackId);
        (settings.*store)(value);
        MarkChanged_();
        silent = settings.GetIsMutedByMuteOrSolo();
    }
    if (!silent) {
        (midiPlayer.*send)(trackId, value);
    }
}

void BellwynMixer::SetTrackVolume(unsigned short trackId, std::uint8_t volume)
{
    SetAudibleTrackValue_(trackId, volume, &BellwynTrackSettings::SetVolume, &MidiPlayer::SetTrackVolume);
}

void BellwynMixer::SetTrackPan(unsigned short trackId, std::uint8_t pan)
{
    SetAudibleTrackValue_(trackId, pan, &BellwynTrackSettings::SetPan, &MidiPlayer::SetTrackPan);
}

void BellwynMixer::SetTrackProgramId(unsigned short trackId, std::uint8_t programId)
{
    SetAudibleTrackValue_(
        trackId, programId, &BellwynTrackSettings::SetProgramId, &MidiPlayer::SetTrackProgramId);
}

void BellwynMixer::SetTrackMuteFlag_(
    unsigned short trackId, bool muted, void (BellwynTrackSettings::*store)(bool))
{
    // A copy taken under the lock is sent after the lock is released. The player call therefore
    // never runs with the mixer locked, and it sees one consistent record.
    BellwynTrackSettings copy;
    {
        std::lock_guard lock(mutex_);
        BellwynTrackSettings& settings = GetActiveSongMixer().GetTrackSettings(trackId);
        (settings.*store)(muted);
        MarkChanged_();
        copy = settings;
    }
    SendTrackDataToPlayer_(copy);
}

void BellwynMixer::SetTrackIsMuted(unsigned short trackId, bool muted)
{
    SetTrackMuteFlag_(trackId, muted, &BellwynTrackSettings::SetIsMuted);
}

void BellwynMixer::SetTrackIsMutedByOtherSolo(unsigned short trackId, bool muted)
{
    SetTrackMuteFlag_(trackId, muted, &BellwynTrackSettings::SetIsMutedByOtherSolo);
}

// Stores this track's solo flag only and sends nothing to the player. Other tracks' muted-by-solo
// state changes only through SetTrackIsMutedByOtherSolo.
void BellwynMixer::SetTrackIsSoloed(unsigned short trackId, bool soloed)
{
    std::lock_guard lock(mutex_);
    GetActiveSongMixer().GetTrackSettings(trackId).SetIsSoloed(soloed);
    MarkChanged_();
}

// Changes every vocal track of the active song at once, so the whole song is resent rather than
// one track.
void BellwynMixer::SetVocalTracksAreMuted(bool muted)
{
    {
        std::lock_guard lock(mutex_);
        GetActiveSongMixer().SetVocalTracksAreMuted(muted);
        MarkChanged_();
    }
    SendMixerDataToPlayer_();
}

void BellwynMixer::ToggleVocalTracksAreMuted()
{
    {
        std::lock_guard lock(mutex_);
        GetActiveSongMixer().ToggleVocalTracksAreMuted();
        MarkChanged_();
    }
    SendMixerDataToPlayer_();
}

// Only the active song returns to defaults; the other songs keep their settings.
void BellwynMixer::ResetToDefaultSettings()
{
    {
        std::lock_guard lock(mutex_);
        GetActiveSongMixer().ResetToDefaultSettings();
        MarkChanged_();
    }
    SendMixerDataToPlayer_();
}

void BellwynMixer::SetClickVolume(std::uint8_t volume)
{
    // Maps the MIDI range 0..127 onto the player's 0..1 click volume: 127 gives 1.0 and 64 about
    // 0.504. Nothing is stored in the mixer and no change is marked, so the settings file does not
    // hold the value.
    midiPlayer.SetVolume(static_cast<double>(volume) / 127.0, mivo_audio::VolumeType::Click);
}

void BellwynMixer::SendTrackDataToPlayer_(const BellwynTrackSettings& settings)
{
    const unsigned short trackId = settings.GetTrackId();
    const bool silent = settings.GetIsMutedByMuteOrSolo();
    // The mute goes first. A silent track then gets nothing else, and a track without a user
    // program is sent no program change.
    midiPlayer.SetTrackIsMuted(trackId, silent);
    if (silent) {
        return;
    }
    midiPlayer.SetTrackVolume(trackId, settings.GetVolume());
    midiPlayer.SetTrackPan(trackId, settings.GetPan());
    if (settings.GetHasProgramId()) {
        midiPlayer.SetTrackProgramId(trackId, settings.GetProgramId());
    }
}

// Copies the active song's records under the lock and builds the player's maps outside it. The
// mute map lists every track. The volume and pan maps list only audible tracks, and the program
// map only audible tracks with a user program. For example, track 1 audible and track 2 muted give
// mutes 1:false and 2:true, but volumes and pans for track 1 only.
void BellwynMixer::SendMixerDataToPlayer_()
{
    SongMixer::TrackSettingsMap tracks;
    {
        std::lock_guard lock(mutex_);
        tracks = GetActiveSongMixer().GetTrackSettingsByTrackId();
    }
    ProgramMap volumes;
    ProgramMap pans;
    ProgramMap programs;
    std::map<unsigned short, bool> muted;
    for (const auto& [trackId, settings] : tracks) {
        const bool silent = settings.GetIsMutedByMuteOrSolo();
        muted.emplace(trackId, silent);
        if (silent) {
            continue;
        }
        volumes.emplace(trackId, settings.GetVolume());
        pans.emplace(trackId, settings.GetPan());
        if (settings.GetHasProgramId()) {
            programs.emplace(trackId, settings.GetProgramId());
        }
    }
    midiPlayer.SetAllTracksVolume(volumes);
    midiPlayer.SetAllTracksPan(pans);
    midiPlayer.SetAllTracksProgramId(programs);
    midiPlayer.SetMutedTracks(muted);
}

void BellwynMixer::OnSongLoaded()
{
    // A song whose every track starts muted plays silent: a show made of ordinary
    // MIDI files, whose track names are none of the non-vocal names, does. It is
    // said once, as the song loads, so that the silence has a reason.
    std::string silentSong;
    {
        std::lock_guard lock(mutex_);
        // Programs reported during the previous song belong to that song and are dropped.
        currentProgramIds.clear();
        const SongMixer* active = FindActiveSongMixer();
        // With no SongMixer for the new song, nothing is sent to the player and nothing is said.
        if (active == nullptr) {
            return;
        }
        if (AllTracksSilent(*active)) {
            silentSong = active->GetSongNumber();
        }
    }
    SendMixerDataToPlayer_();
    if (!silentSong.empty()) {
        notify::guiDispatcher.SendAllTracksMuted(silentSong);
    }
}

void BellwynMixer::OnReportCurrentProgramIds(const ProgramMap& reported)
{
    // Collected under the lock, told after it: the GUI's callback is not ours
    // to run while we hold it.
    std::vector<std::pair<unsigned short, unsigned char>> toGui;
    {
        std::lock_guard lock(mutex_);
        const SongMixer* active = FindActiveSongMixer();
        if (active == nullptr) {
            return;
        }
        // Reports for tracks the active song lacks are ignored. Every other report is stored, but
        // the GUI hears only of tracks with no user program, whose shown program is the reported
        // one (see GetTrackProgramId).
        for (const auto& [trackId, program] : reported) {
            if (!active->GetHasTrackId(trackId)) {
                continue;
            }
            if (!active->GetTrackSettings(trackId).GetHasProgramId()) {
                toGui.emplace_back(trackId, program);
            }
            currentProgramIds[trackId] = program;
        }
    }
    for (const auto& [trackId, program] : toGui) {
        notify::guiDispatcher.SendProgramChange(trackId, program);
    }
}

// Resends to the GUI the stored reports for tracks of the active song, including those with a user
// program. It throws std::out_of_range when there is no active song mixer.
void BellwynMixer::NotifyGuiProgramIds()
{
    std::vector<std::pair<unsigned short, unsigned char>> toGui;
    {
        std::lock_guard lock(mutex_);
        const SongMixer& active = GetActiveSongMixer();
        for (const auto& [trackId, program] : currentProgramIds) {
            if (active.GetHasTrackId(trackId)) {
                toGui.emplace_back(trackId, program);
            }
        }
    }
    for (const auto& [trackId, program] : toGui) {
        notify::guiDispatcher.SendProgramChange(trackId, program);
    }
}

// Round-trips each song in turn. The first failing song's exception propagates, and the remaining
// songs are not checked.
void BellwynMixer::TestSerialization()
{
    for (auto& [songNumber, songMixer] : songMixers) {
        songMixer.TestSerialization();
    }
}

// The layout is the magic short string, a u16 song count, then that many SongMixer records, each
// read by SongMixer's stream constructor. The map is cleared only after the magic has matched.
void BellwynMixer::LoadFromStream(std::istream& in)
{
    using namespace mixer_stream;
    std::lock_guard lock(mutex_);
    if (ReadShortString(in) != kFileMagic) {
        throw MixerInvalidFileError("Not a valid mixer settings file.");
    }
    songMixers.clear();
    const std::uint16_t songCount = ReadU16(in);
    for (std::uint16_t i = 0; i < songCount; ++i) {
        SongMixer songMixer(in);
        std::string songNumber = songMixer.GetSongNumber();
        // A repeated song number is rejected as invalid content rather than letting one record
        // silently replace the other.
        if (!songMixers.emplace(std::move(songNumber), std::move(songMixer)).second) {
            throw MixerInvalidFileError("Found two SongMixers with the same songNumber");
        }
    }
}

// Writes the layout LoadFromStream reads, with the song count taken from the map's size.
void BellwynMixer::WriteToStream(std::ostream& out)
{
    using namespace mixer_stream;
    std::lock_guard lock(mutex_);
    WriteShortString(out, kFileMagic);
    WriteU16(out, static_cast<std::uint16_t>(songMixers.size()));
    for (auto& [songNumber, songMixer] : songMixers) {
        songMixer.WriteToStream(out);
    }
}
