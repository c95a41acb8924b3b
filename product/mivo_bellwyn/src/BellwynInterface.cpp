/*
 * Builds the product's handle over a loaded show. The constructor passes the MIDI source hooks to
 * the base, creates the player and makes it the transport, then creates the mixer over the player,
 * then loads the show and its first song. TearDown_ undoes these steps in reverse, both when
 * construction throws and in the destructor. Each mixer operation forwards to the mixer through
 * Mixer(), and the player accessors go through GetPlayer or GetMidiPlayer. These accessors throw
 * kit::RuntimeError once the mixer or player is gone.
 */
#include <mivo_bellwyn/BellwynInterface.h>

#include <kit/Exceptions.h>
#include <kit/Path.h>
#include <mivo_core/notify/CallbackDispatcher.h>

BellwynInterface::BellwynInterface(
    const std::string& showFolder, const std::string& dataFolder, BellwynPlayerOptions options)
    : MidiInterface(showFolder, dataFolder)
{
    // Any throw in here, LoadShowData's included, tears down what was built so far and then
    // rethrows; resetting a unique_ptr that is still null does nothing.
    try {
        // Each option is moved out in turn; a hook left empty keeps the machine's own sources.
        SetMidiSourceOpener(std::move(options.openMidiSource));
        SetMidiSourceLister(std::move(options.listMidiSources));
        SetMidiInputMaker(std::move(options.makeMidiInput));
        player = std::make_unique<BellwynPlayer>(
            GetShowData(), options.outputKind, std::move(options.timeSource));
        SetPlayerTransport(player.get());
        // After the player, whose songs and track settings it takes.
        mixer = std::make_unique<BellwynMixer>(*player);
        // By now player is set, so the override's guard passes and the first song is loaded.
        LoadShowData();
    } catch (...) {
        TearDown_();
        throw;
    }
}

BellwynInterface::~BellwynInterface()
{
    TearDown_();
}

void BellwynInterface::TearDown_()
{
    // The order matters: playback stops first, callbacks that reach the player are removed, the
    // mixer saves and goes, and only then is the player freed.
    Shutdown();
    // The learned-command callback reaches the player: it goes before the player.
    notify::callbackDispatcher.RemoveCallbacksForTarget(static_cast<MidiInterface*>(this));
    mixer.reset();
    // The base's transport pointer is cleared before the player it points at is destroyed, so it
    // never dangles.
    SetPlayerTransport(nullptr);
    player.reset();
}

void BellwynInterface::LoadShowData()
{
    MidiInterface::LoadShowData();
    const std::vector<std::string> numbers = GetShowData().GetSongNumbers();
    // The player check covers a call before the player exists, and an empty show leaves no song
    // loaded.
    if (player && !numbers.empty()) {
        LoadSong(numbers.front());
    }
}

Player& BellwynInterface::GetPlayer()
{
    // Null after TearDown_, so a late call gets an error rather than a dangling reference.
    if (!player) {
        throw kit::RuntimeError("The player of the show is not ready.");
    }
    return *player;
}

MidiPlayer& BellwynInterface::GetMidiPlayer()
{
    if (!player) {
        throw kit::RuntimeError("The player of the show is not ready.");
    }
    return *player;
}

mivo_midi::MidiOutput& BellwynInterface::GetMidiOutput()
{
    return GetMidiPlayer().GetMidiOutput();
}

// Titles are keyed by song number and ordered by the map's comparator, not by the show's own
// order.
std::map<std::string, std::string, kit::NumericStringCompare> BellwynInterface::GetSongNamesBySongNumber()
{
    std::map<std::string, std::string, kit::NumericStringCompare> names;
    for (const auto& [number, song] : GetShowData().GetSongs()) {
        names.emplace(number, song->GetTitle());
    }
    return names;
}

// Walks the songs in the same numeric order, so the result keeps that order; Mixer() throws if the
// mixer is gone.
std::vector<std::string> BellwynInterface::GetSongsWhoseTracksAllStartMuted()
{
    std::vector<std::string> silent;
    for (const auto& entry : GetSongNamesBySongNumber()) {
        if (Mixer().GetAllTracksAreMuted(entry.first)) {
            silent.push_back(entry.first);
        }
    }
    return silent;
}

unsigned int BellwynInterface::GetCurrentStartTickIndex()
{
    return GetPlayer().GetShowControl().GetStartTickIndex();
}

BellwynMixer& BellwynInterface::Mixer()
{
    // Null before construction reaches it and after TearDown_.
    if (!mixer) {
        throw kit::RuntimeError("The mixer of the show is not ready.");
    }
    return *mixer;
}

// This and each track operation below forward unchanged to the mixer; an unknown track id throws
// whatever the mixer throws.
std::map<unsigned short, std::string> BellwynInterface::GetTrackNamesByTrackId()
{
    return Mixer().GetTrackNamesByTrackId();
}

std::uint8_t BellwynInterface::GetTrackVolume(unsigned short trackId)
{
    return Mixer().GetTrackVolume(trackId);
}

std::uint8_t BellwynInterface::GetTrackPan(unsigned short trackId)
{
    return Mixer().GetTrackPan(trackId);
}

std::uint8_t BellwynInterface::GetTrackProgramId(unsigned short trackId)
{
    return Mixer().GetTrackProgramId(trackId);
}

bool BellwynInterface::GetTrackIsMuted(unsigned short trackId)
{
    return Mixer().GetTrackIsMuted(trackId);
}

bool BellwynInterface::GetTrackIsSoloed(unsigned short trackId)
{
    return Mixer().GetTrackIsSoloed(trackId);
}

bool BellwynInterface::GetTrackIsMutedByOtherSolo(unsigned short trackId)
{
    return Mixer().GetTrackIsMutedByOtherSolo(trackId);
}

bool BellwynInterface::GetTrackIsVocalTrack(unsigned short trackId)
{
    return Mixer().GetTrackIsVocalTrack(trackId);
}

void BellwynInterface::SetTrackVolume(unsigned short trackId, std::uint8_t volume)
{
    Mixer().SetTrackVolume(trackId, volume);
}

void BellwynInterface::SetTrackPan(unsigned short trackId, std::uint8_t pan)
{
    Mixer().SetTrackPan(trackId, pan);
}

void BellwynInterface::SetTrackProgramId(unsigned short trackId, std::uint8_t program)
{
    Mixer().SetTrackProgramId(trackId, program);
}

void BellwynInterface::SetTrackIsMuted(unsigned short trackId, bool muted)
{
    Mixer().SetTrackIsMuted(trackId, muted);
}

void BellwynInterface::SetTrackIsSoloed(unsigned short trackId, bool soloed)
{
    Mixer().SetTrackIsSoloed(trackId, soloed);
}

void BellwynInterface::SetTrackIsMutedByOtherSolo(unsigned short trackId, bool muted)
{
    Mixer().SetTrackIsMutedByOtherSolo(trackId, muted);
}

void BellwynInterface::SetClickVolume(std::uint8_t volume)
{
    Mixer().SetClickVolume(volume);
}

void BellwynInterface::ResetMixerToDefaultSettings()
{
    Mixer().ResetToDefaultSettings();
}

bool BellwynInterface::GetMixerHasUnsavedChanges()
{
    return Mixer().HasUnsavedChanges();
}

void BellwynInterface::SaveMixerSettings()
{
    Mixer().SaveToFile();
}

std::string BellwynInterface::GetMixerSettingsFile()
{
    // The full path is the mixer's show folder joined with the mixer's fixed file name.
    return kit::path::Join(Mixer().GetShowFolder(), BellwynMixer::kFileName);
}
