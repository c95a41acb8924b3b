#pragma once

#include <mivo_audio/PlayerOutputInterface.h>
#include <mivo_audio/VolumeType.h>
#include <mivo_player_core/ActiveSongNumber.h>

#include <mivo_midi/UserControls.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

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
    void SetPlayerState(PlayerState state) { state_.store(state); }
    bool IsPlaying() const { return GetPlayerState() == Playing; }

    virtual ShowControl& GetShowControl() = 0;

    // Resumes after a pause or a caesura: plays from the show position.
    virtual void Continue();
    virtual void SeekToNextMeasure();
    virtual void SeekToPreviousMeasure();
    virtual void Seek(unsigned int tick) = 0;
    virtual void FlowControlExit();
    virtual void SetAttaccaState(bool attacca);
    virtual unsigned int GetMinStartTickIndex();
    virtual void SetVolume(double level);
    virtual void SetVolume(double level, mivo_audio::VolumeType type);
    virtual double GetVolume();
    virtual double GetVolume(mivo_audio::VolumeType type);

    void SetActiveSongNumber(const std::string& songNumber) { activeSongNumber.Set(songNumber); }
    ActiveSongNumber& GetActiveSongNumber() { return activeSongNumber; }
    mivo_midi::UserControls& GetUserControls() { return userControls; }

    gui::GuiUpdate& GetGuiUpdate();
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
    virtual void ResetPlayerNoFillBuffers();

    std::mutex playerMutex;
    ActiveSongNumber activeSongNumber;
    mivo_midi::UserControls userControls;
    // Set once to make the next Stop keep the show control's position.
    std::atomic<bool> keepPositionOnStop{false};

private:
    std::string name_;
    std::atomic<PlayerState> state_{Stopped};
    std::atomic<double> masterVolume_{1.0};
    std::atomic<double> clickVolume_{1.0};
};
