#include <mivo_midi_app_core/MidiPlayer.h>

#include <mivo_midi_app_core/MidiAppGuiUpdate.h>

#include <kit/Exceptions.h>
#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/mivo_ext/NoNextMarker.h>
#include <mivo_core/mivo_ext/ShowEnds.h>
#include <mivo_core/mivo_ext/SongOrder.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/GuiDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/MidiOutputWin32.h>
#include <mivo_player_core/EngineError.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <algorithm>
#include <optional>

MidiPlayer::MidiPlayer(const std::string& name)
    : Player(name)
    , fullFrameTimeCodeCallback([](double) {})
{
    SetGuiUpdate(std::make_unique<gui::MidiAppGuiUpdate>(*this));
    SetErrorCallback([](const std::string& text) { ReportEngineError_(text); });
    notify::callbackDispatcher.AddCallback(
        this, notify::names::jumpToCaesura, [this](void*) { ProcessJumpToCaesura(); });
}

MidiPlayer::~MidiPlayer()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
    MidiPlayer::Shutdown();
}

// ---------------------------------------------------------------- output

void MidiPlayer::CreateMidiOutput(unsigned char outputKind)
{
    // One output at a time is built over the clock: the old one goes first, and
    // without playerLock, which its thread may be waiting for to report a stop.
    std::unique_ptr<mivo_midi::MidiOutput> old;
    {
        std::lock_guard lock(playerLock);
        std::lock_guard base(playerMutex);
        old = std::move(midiOutput);
    }
    // The mutes hold until changed, whichever output plays.
    const auto mutes = std::make_unique<mivo_midi::TrackMutes>();
    if (old) {
        mutes->CopyFrom(old->GetMutedTracks());
    }
    old.reset();
    std::lock_guard lock(playerLock);
    auto fresh = MakeMidiOutput_(
        outputKind, [this](MidiBuffer& buffer) { GetMidiShowControl().FillMidiBuffer(buffer); },
        [this](unsigned int tick) { GetGuiUpdate().SendGuiUpdateWithTickIndex(tick); },
        [this] { NotifyOutputHasStopped(); }, [this] { GetMidiShowControl().SetConductorModeIdle(false); },
        [this](unsigned int tick) { return GetMidiShowControl().CheckCaesura(tick); }, GetMidiClock(),
        &playerLock);
    // Only records the fade: never waits, since it runs on the output thread.
    fresh->SetGainRampEndedCallback([this](std::uint64_t fadeId) { OnMasterGainRampEnded(fadeId); });
    fresh->SetErrorCallback([](const std::string& text) { ReportEngineError_(text); });
    fresh->SetCueCallback([this](std::uint32_t cue) { GetMidiShowControl().CueSounded(cue, IsPlaying()); });
    fresh->Initialize(outputKind);
    fresh->SetMutedTracks(*mutes);
    fresh->SetClickLevel(GetVolume(mivo_audio::VolumeType::Click));
    // A new output is heard at the level the old one had.
    fresh->SetMasterGain(GetIsFaded() ? 0.0 : GetVolume(mivo_audio::VolumeType::Master));
    // Published whole: the mixer's calls (under playerMutex, not playerLock) never
    // see an output whose thread is still starting or that has no sink yet.
    std::lock_guard base(playerMutex);
    midiOutput = std::move(fresh);
}

void MidiPlayer::ReportEngineError_(const std::string& text)
{
    NotifyEngineError(text);
}

bool MidiPlayer::ApplyMasterGain_(double gain, double seconds, std::uint64_t fadeId)
{
    // playerMutex keeps Shutdown from taking the output away meanwhile.
    std::lock_guard base(playerMutex);
    if (IsShutDown() || !midiOutput) {
        return false;
    }
    return midiOutput->RampMasterGain(gain, seconds, fadeId);
}

std::unique_ptr<mivo_midi::MidiOutput> MidiPlayer::MakeMidiOutput_(unsigned char outputKind,
    mivo_midi::MidiOutput::FillBufferCallback fillBuffer, mivo_midi::MidiOutput::GuiTickCallback guiTick,
    mivo_midi::MidiOutput::OutputStoppedCallback outputStopped,
    mivo_midi::MidiOutput::ConductorIdleOffCallback conductorIdleOff,
    mivo_midi::MidiOutput::CheckCaesuraCallback checkCaesura, MidiClock& clock, std::recursive_mutex* lock)
{
    return std::make_unique<mivo_midi::MidiOutputWin32>(outputKind, std::move(fillBuffer), std::move(guiTick),
        std::move(outputStopped), std::move(conductorIdleOff), std::move(checkCaesura), clock, lock);
}

void MidiPlayer::SetAudioDevice(const std::string& device)
{
    std::lock_guard lock(playerLock);
    audioDevice_ = device;
}

mivo_midi::MidiOutput& MidiPlayer::GetMidiOutput()
{
    if (!midiOutput) {
        throw kit::RuntimeError("the MIDI output has been shut down");
    }
    return *midiOutput;
}

bool MidiPlayer::GetOutputShouldRun() const
{
    return midiOutput && midiOutput->PlaybackIsActive();
}

void MidiPlayer::WaitForPriming_(std::unique_lock<std::recursive_mutex>& outputLock)
{
    // The output fills without the output lock or playerLock: both stay held.
    (void)outputLock;
    midiOutput->WaitForPriming();
}

void MidiPlayer::WaitForPriming_()
{
    // A priming still under way moves the show control on from wherever it is
    // put: it has to finish before the position is set anew.
    if (midiOutput && !midiOutput->PlaybackIsActive()) {
        std::unique_lock lock(midiOutput->outputLock);
        WaitForPriming_(lock);
    }
}

void MidiPlayer::ArmPlayback()
{
    std::unique_lock lock(midiOutput->outputLock);
    if (midiOutput->PlaybackIsActive()) {
        return;
    }
    WaitForPriming_(lock);
    GetMidiShowControl().ArmPlayback();
    midiOutput->ArmPlayback();
}

void MidiPlayer::FillBuffers()
{
    std::unique_lock lock(midiOutput->outputLock);
    if (!midiOutput->PlaybackIsActive()) {
        midiOutput->Seek(GetShowControl().GetTickIndex());
        midiOutput->PrimeBuffers(lock);
    }
}

// ---------------------------------------------------------------- transport

void MidiPlayer::Play()
{
    if (GetIsFaded()) {
        CancelFade(); // playing again after a fade to silence is heard again
    }
    std::lock_guard lock(playerLock);
    if (IsShutDown()) {
        return;
    }
    if (GetPlayerState() != Playing) {
        // Nothing sounds yet: the moment a newly chosen audio device is opened.
        if (midiOutput && midiOutput->GetOptions().audioDevice != audioDevice_) {
            midiOutput->SetAudioDevice(audioDevice_);
        }
        SetPlayerState(Playing);
        ArmPlayback();
        if (hasConductBeat && !GetMidiShowControl().GetHitCaesuraInAutoPilot()) {
            GetMidiShowControl().SendExpectsPickupBeat(0);
            ShowOutputPositionOnGui_();
        } else {
            GetMidiShowControl().SetConductorMode(false);
            GetMidiShowControl().SetConductorModeIdle(false);
            GetMidiClock().ContinuousMode();
        }
    }
    notify::guiDispatcher.SendPlaybackStarted();
}

void MidiPlayer::Continue()
{
    std::lock_guard lock(playerLock);
    Player::Continue();
}

void MidiPlayer::Pause(bool)
{
    std::lock_guard lock(playerLock);
    if (IsShutDown() || GetPlayerState() != Playing) {
        return;
    }
    SetPlayerState(Paused);
    midiOutput->DisarmPlayback();
    GetMidiShowControl().ClearExpectsPickupBeat();
    GetShowControl().Seek(GetGuiUpdate().GetTickIndex());
    midiOutput->AllNotesOff();
    midiOutput->DisarmPlayback();
    FillBuffers();
    notify::guiDispatcher.SendPlaybackPaused();
}

bool MidiPlayer::DoStop_()
{
    if (IsShutDown() || GetPlayerState() == Stopped) {
        return false;
    }
    SetPlayerState(Stopped);
    if (GetOutputShouldRun()) {
        midiOutput->DisarmPlayback();
        if (!keepPositionOnStop.exchange(false)) {
            GetShowControl().Seek(GetGuiUpdate().GetTickIndex());
        }
        midiOutput->AllNotesOff();
    }
    return true;
}

void MidiPlayer::Stop()
{
    std::lock_guard lock(playerLock);
    if (DoStop_()) {
        // The main window leaves its playing state on this message only.
        notify::guiDispatcher.SendPlaybackStopped();
    }
}

void MidiPlayer::StopAndReset()
{
    std::lock_guard lock(playerLock);
    if (IsShutDown() || GetPlayerState() == Stopped) {
        return;
    }
    SetPlayerState(Stopped);
    if (GetOutputShouldRun()) {
        midiOutput->DisarmPlayback();
        midiOutput->AllNotesOff();
    }
    ResetPlayer();
}

void MidiPlayer::PrepareForExit()
{
    std::lock_guard lock(playerLock);
    SetPlayerState(Stopped);
    if (midiOutput) {
        midiOutput->PrepareForExit();
    }
}

void MidiPlayer::UninstallGuiUpdate_()
{
    // Another player may have installed its own since; that one stays.
    auto* installed = dynamic_cast<gui::MidiAppGuiUpdate*>(&gui::GetGuiUpdate());
    if (installed && &installed->GetPlayer() == this) {
        // Its destruction joins the refresh timer, which may be asking us for a tick.
        SetGuiUpdate(nullptr);
    }
}

void MidiPlayer::Shutdown()
{
    // Before the transport's lock: a fade's completion that is running may need it.
    StopFades_();
    std::unique_ptr<mivo_midi::MidiOutput> output;
    {
        std::lock_guard lock(playerLock);
        {
            std::unique_lock tickSource(tickSourceMutex_);
            shutDown_.store(true);
        }
        std::lock_guard base(playerMutex);
        output = std::move(midiOutput);
    }
    // Joins the output thread before the GUI update it queues ticks into goes.
    // Not under playerLock: the thread may be waiting for it to report a stop,
    // which it then drops, the player being shut down.
    output.reset();
    std::lock_guard lock(playerLock);
    UninstallGuiUpdate_();
    SetPlayerState(Stopped);
}

// ---------------------------------------------------------------- seeks

void MidiPlayer::Seek(unsigned int tick)
{
    std::lock_guard lock(playerLock);
    if (IsShutDown()) {
        return;
    }
    // What lies before the song's start is left out of the show: no jump lands there.
    tick = std::max(tick, GetShowControl().GetStartTickIndex());
    LeaveCaesuraHold_();
    GetShowControl().ResetCaesuraState(tick);
    GetShowControl().ReceivedSeekFromUser();
    DoSeek_(tick);
}

void MidiPlayer::DoSeek_(unsigned int tick)
{
    WaitForPriming_();
    if (GetPlayerState() == Playing && !GetMidiShowControl().GetConductorMode()) {
        // What the output prepared from the old position is dropped: the new one
        // is heard from the next MIDI clock on.
        RefillWhilePlaying_([&] { GetShowControl().Seek(tick); }, false);
    } else {
        GetShowControl().Seek(tick);
    }
    if (GetPlayerState() != Playing) {
        GetShowControl().ResetGuiUpdate();
        FillBuffers();
        fullFrameTimeCodeCallback(GetShowControl().ConvertTickIndexToSeconds(tick));
    } else if (GetMidiShowControl().GetConductorMode()) {
        midiOutput->DisarmPlayback();
        GetShowControl().ResetGuiUpdate();
        FillBuffers();
        ArmPlayback();
        GetMidiShowControl().SendExpectsPickupBeat(0);
        fullFrameTimeCodeCallback(GetShowControl().ConvertTickIndexToSeconds(tick));
    }
    midiOutput->AllNotesOff();
    EnsureGuiIsCurrent();
}

void MidiPlayer::SeekLeft()
{
    if (IsShutDown()) {
        return;
    }
    Seek(GetShowControl().GetSeekLeft(StepBackFrom_()));
}

void MidiPlayer::SeekRight()
{
    if (IsShutDown()) {
        return;
    }
    unsigned int tick = 0;
    try {
        tick = GetShowControl().GetSeekRight(GetGuiUpdate().GetTickIndex());
    } catch (const mivo_ext::NoNextMarker&) {
        return;
    }
    Seek(tick);
}

void MidiPlayer::SeekToNextMeasure()
{
    std::lock_guard lock(playerLock);
    if (!IsShutDown()) {
        Player::SeekToNextMeasure();
    }
}

void MidiPlayer::SeekToPreviousMeasure()
{
    std::lock_guard lock(playerLock);
    if (!IsShutDown()) {
        Player::SeekToPreviousMeasure();
    }
}

void MidiPlayer::ReSeekToGuiTick_()
{
    Seek(GetGuiUpdate().GetTickIndex());
}

void MidiPlayer::ProcessJumpToCaesura()
{
    std::lock_guard lock(playerLock);
    if (IsShutDown()) {
        return;
    }
    midiOutput->DisarmPlayback();
    GetShowControl().ResetGuiUpdate();
    FillBuffers();
    ArmPlayback();
}

// ---------------------------------------------------------------- songs

bool MidiPlayer::DoLoadSongAndGetIsFinished_(const std::string& songNumber)
{
    SetActiveSongNumber(songNumber);
    GetShowControl().LoadSong();
    if (GetPlayerState() != Playing) {
        // Whoever hears songLoaded asks the GUI position: it must be the new song's.
        GetGuiUpdate().ResetAndSeekToTickIndex(GetShowControl().GetTickIndex());
    }
    // Equals releases the reader lock before anyone is told.
    if (activeSongNumber.Equals(songNumber)) {
        notify::callbackDispatcher.Notify(notify::names::songLoaded, nullptr);
        notify::guiDispatcher.SendSongLoaded(songNumber);
    }
    return true;
}

std::string MidiPlayer::GetNextSong()
{
    const std::string current = activeSongNumber.Get();
    mivo_ext::ActiveChangeLogShared changelog;
    return mivo_ext::get_song_after(changelog.Get(), current);
}

std::string MidiPlayer::GetPreviousSong()
{
    const std::string current = activeSongNumber.Get();
    mivo_ext::ActiveChangeLogShared changelog;
    return mivo_ext::get_song_before(changelog.Get(), current);
}

void MidiPlayer::LoadSong(const std::string& songNumber)
{
    std::lock_guard lock(playerLock);
    if (IsShutDown()) {
        return;
    }
    Stop();
    WaitForPriming_();
    DoLoadSongAndGetIsFinished_(songNumber);
    ResetPlayer();
}

bool MidiPlayer::NextSong()
{
    {
        std::lock_guard lock(playerLock);
        if (IsShutDown()) {
            return false;
        }
        DoStop_();
        notify::guiDispatcher.SendPlaybackStopped();
    }
    std::unique_lock lock(playerLock, std::defer_lock);
    std::unique_lock base(playerMutex, std::defer_lock);
    std::lock(lock, base);
    if (IsShutDown()) {
        return false;
    }
    std::string next;
    try {
        next = GetNextSong();
    } catch (const mivo_ext::EndOfShow&) {
        // The last song stays where it starts.
        base.unlock();
        Seek(GetShowControl().GetStartTickIndex());
        return true;
    }
    base.unlock();
    WaitForPriming_();
    DoLoadSongAndGetIsFinished_(next);
    ResetPlayer();
    return false;
}

void MidiPlayer::PreviousSong()
{
    std::lock_guard lock(playerLock);
    if (IsShutDown()) {
        return;
    }
    DoStop_();
    notify::guiDispatcher.SendPlaybackStopped();
    const unsigned int start = GetShowControl().GetStartTickIndex();
    const unsigned int shown = GetGuiUpdate().GetTickIndex();
    // A press well into the song goes back to its start; near the start, to the song before.
    if (shown > start + 1920u) {
        Seek(start);
        return;
    }
    std::string previous;
    try {
        previous = GetPreviousSong();
    } catch (const mivo_ext::StartOfShow&) {
        Seek(start);
        return;
    }
    WaitForPriming_();
    DoLoadSongAndGetIsFinished_(previous);
    ResetPlayer();
}

bool MidiPlayer::LoadNextSongAttacca()
{
    if (IsShutDown()) {
        return false;
    }
    // The end of the show is no error here: the output then stops by itself.
    const std::string current = activeSongNumber.Get();
    std::optional<std::string> next;
    // Read ahead by the show control as a rule; the changelog is read here only
    // when it changed since (or a writer kept it from being read).
    if (!GetShowControl().GetPreparedSongAfter(current, next)) {
        mivo_ext::ActiveChangeLogShared changelog;
        next = mivo_ext::find_song_after(changelog.Get(), current);
    }
    if (!next) {
        return false;
    }
    // Takes no playerLock, directly or through the mixer that hears of the new
    // song: a stop or a shutdown may hold it while it waits for this thread.
    return DoLoadSongAndGetIsFinished_(*next);
}

bool MidiPlayer::SeekToCaesuraStop()
{
    if (IsShutDown() || GetPlayerState() != Playing) {
        return false;
    }
    midiOutput->DisarmPlayback();
    NotifyOutputHasStopped();
    return true;
}

void MidiPlayer::NotifyOutputHasStopped()
{
    // No output: the one that stopped is being replaced (CreateMidiOutput).
    if (IsShutDown() || !midiOutput) {
        return;
    }
    if (GetMidiShowControl().HasPendingCaesura()) {
        GetShowControl().OnCaesuraStop();
        HoldAtCaesura_();
        GetGuiUpdate().UpdateOnce();
        notify::guiDispatcher.SendCaesura(GetShowControl().GetCaesuraTickIndex());
        notify::guiDispatcher.SendPlaybackPaused();
        midiOutput->AllNotesOff();
        FillBuffers();
    } else {
        SetPlayerState(Stopped);
        notify::callbackDispatcher.Notify(notify::names::stopped_at_end_of_song, nullptr);
        notify::guiDispatcher.SendPlaybackStopped();
    }
}

// ---------------------------------------------------------------- resets

void MidiPlayer::ResetPlayerNoFillBuffers()
{
    Player::ResetPlayerNoFillBuffers();
    midiOutput->ResetMidiOutput();
}

void MidiPlayer::ResetPlayer()
{
    std::lock_guard lock(playerLock);
    if (IsShutDown()) {
        return;
    }
    WaitForPriming_();
    ResetPlayerNoFillBuffers();
    FillBuffers();
    EnsureGuiIsCurrent();
}

void MidiPlayer::EnsureGuiIsCurrent()
{
    if (IsShutDown()) {
        return;
    }
    // While the output plays, the GUI follows the ticks it reports instead.
    if (!IsPlaying() || GetMidiShowControl().IsWaitingForConductor()) {
        ShowOutputPositionOnGui_();
    }
}

void MidiPlayer::ShowPositionOnGui()
{
    if (IsShutDown()) {
        return;
    }
    ShowOutputPositionOnGui_();
}

void MidiPlayer::ShowOutputPositionOnGui_()
{
    // Not the show control's tick: once the output has primed its first buffers,
    // that one stands ahead of the position the output will start from.
    GetGuiUpdate().SendGuiUpdateWithoutCaesura(midiOutput->GetTickIndex());
}

double MidiPlayer::GetElapsedSeconds()
{
    throw kit::NotImplementedError("GetElapsedSeconds is not implemented");
}

double MidiPlayer::GetTotalDurationSeconds()
{
    throw kit::NotImplementedError("GetTotalDurationSeconds is not implemented");
}

// ---------------------------------------------------------------- tempo, timecode

void MidiPlayer::SetTempoScale(double scale)
{
    std::lock_guard lock(playerLock);
    userControls.SetTempoScale(scale);
    if (IsShutDown()) {
        return;
    }
    if (IsPlaying()) {
        GetMidiClock().SetClockTime(GetMidiShowControl().GetClockTime(), 0);
    } else {
        ReSeekToGuiTick_();
    }
}

void MidiPlayer::SetTransposition(int semitones)
{
    std::lock_guard lock(playerLock);
    if (!IsShutDown() && IsPlaying()) {
        RefillWhilePlaying_([&] { userControls.SetTransposition(semitones); });
        return;
    }
    userControls.SetTransposition(semitones);
    if (!IsShutDown() && !IsPlaying()) {
        ReSeekToGuiTick_();
    }
}

void MidiPlayer::ReloadChangeLog()
{
    std::lock_guard lock(playerLock);
    if (!IsShutDown() && IsPlaying()) {
        RefillWhilePlaying_([&] { GetShowControl().NotifyNewChangeLog(); });
        return;
    }
    GetShowControl().NotifyNewChangeLog();
}

void MidiPlayer::RefillWhilePlaying_(const std::function<void()>& change, bool resync)
{
    struct Hold {
        mivo_midi::MidiOutput& output;
        ~Hold() { output.EndRefill(); }
    } hold { *midiOutput };
    std::optional<unsigned int> resumeTick;
    const bool refill = midiOutput->BeginRefill(resumeTick);
    if (refill && resync && resumeTick) {
        // The fill ran ahead of what sounds: it goes back to the first clock dropped.
        GetMidiShowControl().SeekForLoadSong(*resumeTick);
    }
    change();
    if (refill) {
        // The refill's first clock releases every sounding note: a key change needs
        // no second release a clock later.
        (void)userControls.GetTranspositionChanged();
    }
}

void MidiPlayer::IncreaseTempo()
{
    std::lock_guard lock(playerLock);
    (void)userControls.IncreaseTempo();
    EnsureGuiIsCurrent();
}

void MidiPlayer::DecreaseTempo()
{
    std::lock_guard lock(playerLock);
    (void)userControls.DecreaseTempo();
    EnsureGuiIsCurrent();
}

void MidiPlayer::SetTimeCodeCallback(std::function<void(double, double, double)> callback)
{
    std::lock_guard lock(playerLock);
    if (midiOutput) {
        midiOutput->SetTimeCodeCallback(std::move(callback));
    }
}

void MidiPlayer::SetFullFrameTimeCodeCallback(std::function<void(double)> callback)
{
    std::lock_guard lock(playerLock);
    fullFrameTimeCodeCallback = callback ? std::move(callback) : [](double) {};
}

// ---------------------------------------------------------------- mix

MidiPlayer::TrackMix_ MidiPlayer::EnterTrackMix_()
{
    // Not playerLock: the mixer calls in from the output thread too (the mix of
    // the song an attacca runs into), while a stop or a shutdown may hold
    // playerLock and wait for that thread. The base's mutex keeps Shutdown from
    // taking the output away while it is used; nothing under it waits.
    TrackMix_ mix { std::unique_lock(playerMutex) };
    mix.output = IsShutDown() ? nullptr : midiOutput.get();
    // From inside a fill the change is in the buffers already; a re-seek there
    // would move the show control under the fill.
    mix.mayReSeek = mix.output != nullptr && !IsPlaying() && !mix.output->IsFillingOnThisThread();
    return mix;
}

void MidiPlayer::ReSeekWhileStopped_()
{
    std::lock_guard lock(playerLock);
    if (!IsShutDown() && !IsPlaying()) {
        ReSeekToGuiTick_();
    }
}

void MidiPlayer::SetTrackVolume(unsigned short trackId, unsigned char volume)
{
    const TrackMix_ mix = EnterTrackMix_();
    if (mix.output) {
        mix.output->SetTrackVolume(trackId, volume);
    }
}

void MidiPlayer::SetTrackPan(unsigned short trackId, unsigned char pan)
{
    const TrackMix_ mix = EnterTrackMix_();
    if (mix.output) {
        mix.output->SetTrackPan(trackId, pan);
    }
}

void MidiPlayer::SetTrackProgramId(unsigned short trackId, unsigned char program)
{
    bool reSeek = false;
    {
        const TrackMix_ mix = EnterTrackMix_();
        if (!mix.output) {
            return;
        }
        mix.output->SetTrackProgramId(trackId, program);
        reSeek = mix.mayReSeek;
    }
    GetMidiShowControl().SetUserProgramChange(trackId, program);
    if (reSeek) {
        ReSeekWhileStopped_();
    }
}

// Mutes go to the output, which applies them as it sends rather than as it
// prepares: a mute or solo is heard within one MIDI clock, not once the
// look-ahead prepared before it has played, and an unmuted track's next notes
// are there to be heard.
void MidiPlayer::SetTrackIsMuted(unsigned short trackId, bool muted)
{
    bool reSeek = false;
    {
        const TrackMix_ mix = EnterTrackMix_();
        if (!mix.output) {
            return;
        }
        mix.output->SetTrackMuted(trackId, muted);
        reSeek = mix.mayReSeek;
    }
    if (reSeek) {
        ReSeekWhileStopped_();
    }
}

void MidiPlayer::SetAllTracksVolume(const std::map<unsigned short, unsigned char>& volumes)
{
    const TrackMix_ mix = EnterTrackMix_();
    if (mix.output) {
        mix.output->SetAllTracksVolume(volumes);
    }
}

void MidiPlayer::SetAllTracksPan(const std::map<unsigned short, unsigned char>& pans)
{
    const TrackMix_ mix = EnterTrackMix_();
    if (mix.output) {
        mix.output->SetAllTracksPan(pans);
    }
}

void MidiPlayer::SetAllTracksProgramId(const std::map<unsigned short, unsigned char>& programs)
{
    {
        const TrackMix_ mix = EnterTrackMix_();
        if (!mix.output) {
            return;
        }
    }
    GetMidiShowControl().SetUserProgramChanges(programs);
    const TrackMix_ mix = EnterTrackMix_();
    if (mix.output) {
        mix.output->SetAllTracksProgramId(programs);
    }
}

void MidiPlayer::SetMutedTracks(const std::map<unsigned short, bool>& muted)
{
    bool reSeek = false;
    {
        const TrackMix_ mix = EnterTrackMix_();
        if (!mix.output) {
            return;
        }
        mix.output->SetMutedTracks(muted);
        reSeek = mix.mayReSeek;
    }
    if (reSeek) {
        ReSeekWhileStopped_();
    }
}

void MidiPlayer::SetVolume(double level, mivo_audio::VolumeType type)
{
    Player::SetVolume(level, type);
    if (type != mivo_audio::VolumeType::Click) {
        return;
    }
    const TrackMix_ mix = EnterTrackMix_();
    if (mix.output) {
        mix.output->SetClickLevel(GetVolume(mivo_audio::VolumeType::Click));
    }
}

void MidiPlayer::AllNotesOff()
{
    std::lock_guard lock(playerLock);
    if (midiOutput) {
        midiOutput->AllNotesOff();
    }
}

std::vector<std::string> MidiPlayer::GetTrackManuAndSubType(unsigned short trackId)
{
    std::lock_guard lock(playerLock);
    return midiOutput ? midiOutput->GetTrackManuAndSubType(trackId) : std::vector<std::string> {};
}

// ---------------------------------------------------------------- conductor

bool MidiPlayer::GetHasConductBeat()
{
    std::lock_guard lock(playerLock);
    return hasConductBeat;
}

void MidiPlayer::SetHasConductBeat(bool value)
{
    std::lock_guard lock(playerLock);
    hasConductBeat = value;
}

bool MidiPlayer::GetConductorMode()
{
    return GetMidiShowControl().GetConductorMode();
}

bool MidiPlayer::GetConductorModeIdle()
{
    return GetMidiShowControl().GetConductorModeIdle();
}

void MidiPlayer::SetConductorMode(bool on)
{
    GetMidiShowControl().SetConductorMode(on);
}

void MidiPlayer::SetConductorModeIdle(bool idle)
{
    GetMidiShowControl().SetConductorModeIdle(idle);
}

bool MidiPlayer::IsWaitingForConductor()
{
    return GetMidiShowControl().IsWaitingForConductor();
}

void MidiPlayer::SetHighSpeed()
{
    GetMidiShowControl().SetHighSpeed();
}
