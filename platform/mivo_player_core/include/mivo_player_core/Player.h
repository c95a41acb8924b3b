#pragma once

#include <mivo_player_core/ActiveSongNumber.h>
#include <mivo_player_core/mivo_audio/PlayerOutputInterface.h>
#include <mivo_player_core/mivo_audio/VolumeType.h>

#include <mivo_midi/ErrorCallbackSlot.h>
#include <mivo_midi/UserControls.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

class ShowControl;

namespace gui {
class GuiUpdate;
}

// The transport of a player engine: its state, the loaded song's number, the
// user's tempo and transposition, and what its output asks of it. A subclass
// (the MIDI player) supplies the show control and the output.
//
// `playerMutex` is the base's own mutex (Shutdown; taken together with the
// subclass's transport lock when moving to the next song).
class Player : public virtual mivo_audio::PlayerOutputInterface {
public:
    enum PlayerState : int { Stopped = 1, Playing = 2, Paused = 4 };

    explicit Player(const std::string& name);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const std::string& GetName() const { return name_; }
    PlayerState GetPlayerState() const { return state_.load(); }
    void SetPlayerState(PlayerState state)
    {
        heldAtCaesura_.store(false);
        state_.store(state);
    }
    bool IsPlaying() const { return GetPlayerState() == Playing; }
    // Paused because playback reached a caesura (not by the user), and neither
    // a seek nor another change of state came since.
    bool IsHeldAtCaesura() const { return heldAtCaesura_.load() && GetPlayerState() == Paused; }

    virtual ShowControl& GetShowControl() = 0;

    // The user's one way on, however asked (Advance, Exit Vamp, a remote's
    // Continue): after a pause or a caesura it plays from the show position;
    // while playing it leaves the skip the position is in, or ends the vamp
    // that plays after this pass.
    virtual void Continue();
    // To the next bar line that playback reaches (never one inside a cut), or
    // back to the start of the bar the user stands in (standing on its first
    // beat: the bar before).
    virtual void SeekToNextMeasure();
    virtual void SeekToPreviousMeasure();
    virtual void Seek(unsigned int tick) = 0;
    // The same as Continue.
    virtual void FlowControlExit();
    virtual void SetAttaccaState(bool attacca);
    virtual unsigned int GetMinStartTickIndex();
    virtual void SetVolume(double level);
    virtual void SetVolume(double level, mivo_audio::VolumeType type);
    virtual double GetVolume();
    virtual double GetVolume(mivo_audio::VolumeType type);

    // Fades of what is heard (any thread). Fade: down to silence over `seconds`;
    // at its end the player reports itself faded and `done` runs. FadeTo: to
    // `level` percent of full over `seconds`; at its end that level becomes the
    // master volume and `done` runs. `done` runs on the player's fade thread and
    // under none of the player's or the output's locks, so it may call the
    // transport; a fade replaced, cancelled or shut down before its end drops it.
    virtual void Fade(std::function<void()> done, float seconds);
    virtual void FadeTo(std::function<void()> done, float seconds, float level);
    // Back to the master volume at once, no fade running, not faded.
    virtual void CancelFade();
    // From the end of a fade to silence until CancelFade (or Play).
    bool GetIsFaded() const { return faded_.load(); }
    // The engine's report that the gain ramp of fade `fadeId` has reached its
    // end. Any thread; never waits.
    void OnMasterGainRampEnded(std::uint64_t fadeId);

    // Where errors of the player's own threads go (a fade's completion that
    // failed), one sentence, on the thread that met them. Without one,
    // standard error.
    using ErrorCallback = mivo_midi::ErrorCallbackSlot::Callback;
    void SetErrorCallback(ErrorCallback callback);

    void SetActiveSongNumber(const std::string& songNumber) { activeSongNumber.Set(songNumber); }
    ActiveSongNumber& GetActiveSongNumber() { return activeSongNumber; }
    mivo_midi::UserControls& GetUserControls() { return userControls; }

    gui::GuiUpdate& GetGuiUpdate();
    // Sends the position that is heard (or would be heard on the next start) to
    // the GUI once.
    virtual void ShowPositionOnGui();
    void SetGuiUpdate(std::unique_ptr<gui::GuiUpdate> update);

    // mivo_audio::PlayerOutputInterface (ResetPlayer and Play are the subclass's).
    bool HasPendingCaesura() override;
    bool CurrentSongIsAttacca() override;
    void GUINotifyCaesura() override;
    bool GetJump() override;
    void ClearJump() override;
    unsigned int GetJumpForVampRepeatOrCut() override;
    bool GetFermataCanceledCaesura() override;

protected:
    // The position a step back counts from: the one the user sees, moved on
    // while playing so that a marker or bar just passed counts as stood on.
    unsigned int StepBackFrom_();
    // The output stopped at a caesura: paused, held there (IsHeldAtCaesura).
    void HoldAtCaesura_()
    {
        state_.store(Paused);
        heldAtCaesura_.store(true);
    }
    // A seek leaves the caesura: the pause becomes an ordinary one.
    void LeaveCaesuraHold_() { heldAtCaesura_.store(false); }
    virtual void ResetPlayerNoFillBuffers();
    // Moves the engine's master gain to `gain` (0-1) over `seconds`; the engine
    // reports the end through OnMasterGainRampEnded(fadeId) unless fadeId is 0.
    // False when there is no engine to ramp (nothing is heard): the ramp then
    // counts as ended at once. Runs under the fade mutex, which comes after the
    // transport's lock: it may take playerMutex, never the transport's lock.
    virtual bool ApplyMasterGain_(double gain, double seconds, std::uint64_t fadeId);
    // No fade completes after this; returns once a completion that is running has
    // ended (unless called from it). A completion may call the transport, so the
    // caller must not hold the transport's lock.
    void StopFades_();
    void ReportError_(const std::string& text);

    std::mutex playerMutex;
    ActiveSongNumber activeSongNumber;
    mivo_midi::UserControls userControls;
    // Set once to make the next Stop keep the show control's position.
    std::atomic<bool> keepPositionOnStop { false };

private:
    std::string name_;
    std::atomic<PlayerState> state_ { Stopped };
    std::atomic<bool> heldAtCaesura_ { false };
    std::atomic<double> masterVolume_ { 1.0 };
    std::atomic<double> clickVolume_ { 1.0 };

    void StartFade_(std::function<void()> done, double seconds, double gain, bool toSilence);
    void FadeThread_();

    mivo_midi::ErrorCallbackSlot errors_ { "player" };

    // Lock order: the transport's lock, fadeMutex_, playerMutex.
    std::mutex fadeMutex_;
    std::thread fadeThread_; // started by the first fade
    std::counting_semaphore<> fadeWake_ { 0 };
    std::atomic<std::uint64_t> endedFadeId_ { 0 };
    std::atomic<bool> faded_ { false };
    // Under fadeMutex_.
    std::uint64_t lastFadeId_ = 0;
    std::uint64_t runningFadeId_ = 0; // 0: no fade running
    bool fadeToSilence_ = false;
    double fadeLevel_ = 1.0;
    std::function<void()> fadeDone_;
    bool fadesStopped_ = false;
};
