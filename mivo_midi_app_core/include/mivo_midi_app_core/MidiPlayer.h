#pragma once

#include <mivo_midi_app_core/MidiShowControl.h>
#include <mivo_midi_app_core/TempoDifference.h>
#include <mivo_midi_app_core/mivo_midi_app_core_export.h>

#include <mivo_player_core/Player.h>

#include <mivo_midi/MidiClock.h>
#include <mivo_midi/MidiOutput.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace gui {
class MidiAppGuiUpdate;
}

// The transport of the MIDI side of a player: turns play, pause, stop, seeks,
// song changes and mixer changes into the calls on the show control, the MIDI
// output and the clock, and tells the GUI what happened. It owns the MIDI output
// (and with it the output thread) and installs the process-wide GUI position
// source; a subclass supplies the clock and the show control.
//
// Threads: the GUI thread (transport), the output thread (the five output
// callbacks, attacca and caesura stops), the engine's GUI update timer (the tick
// source) and senders of jumpToCaesura. Lock order: playerLock, then the
// output's lock or the show control's, then briefly the active song number,
// the GUI update's mutex or the tempo difference. The output thread holds
// playerLock (taken by the output) only around the output-stopped callback;
// it fills, loads the song an attacca runs into and takes the track mix
// without it. The track mix takes the base's mutex instead, briefly.
//
// Waits: a holder of playerLock may wait for the output (a disarm, a priming),
// which never needs playerLock to answer: while the output thread waits for
// playerLock to report a stop, the holder's priming is filled on the holder's
// thread. Destroying the output joins its thread, so Shutdown and
// CreateMidiOutput do that without playerLock, and must not be called with it.
//
// Life: a subclass that owns the show control must call Shutdown() first in its
// destructor, so that the output thread is stopped and joined before the show
// control it fills from goes. Shutdown may be called any number of times; after
// it every transport call and the GUI tick source do nothing.
class MIVO_MIDI_APP_CORE_EXPORT MidiPlayer : public Player {
public:
    ~MidiPlayer() override;

    virtual void EnsureGuiIsCurrent();
    void ShowPositionOnGui() override;
    // Not available for MIDI playback: throw kit::NotImplementedError.
    virtual double GetElapsedSeconds();
    virtual double GetTotalDurationSeconds();
    // True while the output is armed or playing.
    virtual bool GetOutputShouldRun() const;
    virtual void LoadSong(const std::string& songNumber);
    // True when the show has no next song (the position then goes to tick 0).
    virtual bool NextSong();
    // Pauses only while playing. fadeCompleted (whether a fade ran out) does
    // not change how.
    virtual void Pause(bool fadeCompleted = false);
    virtual void PreviousSong();
    void Seek(unsigned int tick) override;
    virtual void SeekLeft();
    virtual void SeekRight();
    void SeekToPreviousMeasure() override;
    void SeekToNextMeasure() override;
    virtual void SetTempoScale(double scale);
    virtual void SetTransposition(int semitones);
    // The show control reads the changelog's edits again; while playing, what the
    // output prepared with the old edits is dropped and the new ones are heard
    // from the next MIDI clock on.
    virtual void ReloadChangeLog();
    virtual void PrepareForExit();
    virtual void Shutdown();
    virtual void Stop();
    virtual void StopAndReset();
    void Continue() override;
    virtual void SetTimeCodeCallback(std::function<void(double, double, double)> callback);
    // An empty callback stands for "report nothing".
    virtual void SetFullFrameTimeCodeCallback(std::function<void(double)> callback);

    // mivo_audio::PlayerOutputInterface.
    void ResetPlayer() override;
    void Play() override;

    virtual MidiShowControl& GetMidiShowControl() = 0;
    virtual MidiClock& GetMidiClock() = 0;

    // Track mix (the mixer).
    void SetTrackVolume(unsigned short trackId, unsigned char volume);
    void SetTrackPan(unsigned short trackId, unsigned char pan);
    void SetTrackProgramId(unsigned short trackId, unsigned char program);
    void SetTrackIsMuted(unsigned short trackId, bool muted);
    void SetAllTracksVolume(const std::map<unsigned short, unsigned char>& volumes);
    void SetAllTracksPan(const std::map<unsigned short, unsigned char>& pans);
    void SetAllTracksProgramId(const std::map<unsigned short, unsigned char>& programs);
    void SetMutedTracks(const std::map<unsigned short, bool>& muted);
    // The click volume also goes to the output, which applies it to each click
    // as it sends it.
    using Player::SetVolume;
    void SetVolume(double level, mivo_audio::VolumeType type) override;

    void AllNotesOff();
    void IncreaseTempo();
    void DecreaseTempo();
    bool GetHasConductBeat();
    void SetHasConductBeat(bool hasConductBeat);
    bool GetConductorMode();
    bool GetConductorModeIdle();
    void SetConductorMode(bool on);
    void SetConductorModeIdle(bool idle);
    bool IsWaitingForConductor();
    void SetHighSpeed();
    // The audio device the built-in synthesizer plays to ("" for the default).
    // Taken when playback next starts (Play), so the caller stops first.
    void SetAudioDevice(const std::string& device);
    // Throws kit::RuntimeError after Shutdown.
    mivo_midi::MidiOutput& GetMidiOutput();
    std::vector<std::string> GetTrackManuAndSubType(unsigned short trackId);
    bool IsShutDown() const { return shutDown_.load(); }

protected:
    explicit MidiPlayer(const std::string& name);

    // Builds the output over GetMidiClock() with the five callbacks (replacing
    // any previous one) and initializes it for `outputKind`.
    void CreateMidiOutput(unsigned char outputKind);
    // The output CreateMidiOutput builds (a subclass may build another kind).
    virtual std::unique_ptr<mivo_midi::MidiOutput> MakeMidiOutput_(unsigned char outputKind,
        mivo_midi::MidiOutput::FillBufferCallback fillBuffer, mivo_midi::MidiOutput::GuiTickCallback guiTick,
        mivo_midi::MidiOutput::OutputStoppedCallback outputStopped,
        mivo_midi::MidiOutput::ConductorIdleOffCallback conductorIdleOff,
        mivo_midi::MidiOutput::CheckCaesuraCallback checkCaesura, MidiClock& clock,
        std::recursive_mutex* lock);

    void ArmPlayback();
    void FillBuffers();
    virtual void DoSeek_(unsigned int tick);
    void ResetPlayerNoFillBuffers() override;
    // The master gain goes to the output, which ramps it buffer by buffer.
    bool ApplyMasterGain_(double gain, double seconds, std::uint64_t fadeId) override;
    // The output stopped by itself (output thread, playerLock held for it by
    // the output; dropped when the transport armed or disarmed meanwhile).
    virtual void NotifyOutputHasStopped();
    bool DoLoadSongAndGetIsFinished_(const std::string& songNumber);
    std::string GetNextSong();
    std::string GetPreviousSong();
    // Attacca: the output runs on into the next song (output thread, no
    // playerLock), which the show control has read ahead as a rule.
    // False at the end of the show, which throws nothing.
    bool LoadNextSongAttacca();
    // A caesura stop asked for by the show control: true when it stopped playing.
    bool SeekToCaesuraStop();
    bool GetPlaybackIsArmed() const { return GetOutputShouldRun(); }

    std::unique_ptr<mivo_midi::MidiOutput> midiOutput;
    bool hasConductBeat = false;
    // Guarded by playerLock.
    std::string audioDevice_;
    TempoDifference tempoDifference;
    std::recursive_mutex playerLock;
    std::function<void(double)> fullFrameTimeCodeCallback;

private:
    friend class gui::MidiAppGuiUpdate;

    void ProcessJumpToCaesura();
    // An error of the MIDI engine goes to the user as `engineError` (on the
    // thread that reports it; standard error while nobody listens).
    static void ReportEngineError_(const std::string& text);
    // Stops without telling the GUI; true when the state changed.
    bool DoStop_();
    void ReSeekToGuiTick_();
    // Playing: `change` runs while the output holds its fill, after the show
    // control's position went back to the first MIDI clock not yet heard (unless
    // `change` moves it itself: `resync` false); the output fills again from
    // there (playerLock held).
    void RefillWhilePlaying_(const std::function<void()>& change, bool resync = true);
    void WaitForPriming_(std::unique_lock<std::recursive_mutex>& outputLock);
    void WaitForPriming_();
    // Shows the tick the output starts from (stopped, paused or waiting for the beat).
    void ShowOutputPositionOnGui_();
    void UninstallGuiUpdate_();

    // The output a track-mix call sends to (null after Shutdown), with the lock
    // that keeps it there (the base's mutex, never playerLock).
    struct TrackMix_ {
        std::unique_lock<std::mutex> lock;
        mivo_midi::MidiOutput* output = nullptr;
        // Stopped or paused: the next buffers are built again with the change.
        bool mayReSeek = false;
    };
    TrackMix_ EnterTrackMix_();
    // Re-seeks (under playerLock) unless the player plays by now.
    void ReSeekWhileStopped_();

    std::atomic<bool> shutDown_ { false };
    // The tick source holds it shared while it reads the output; Shutdown takes
    // it to mark the player shut down.
    std::shared_mutex tickSourceMutex_;
};
