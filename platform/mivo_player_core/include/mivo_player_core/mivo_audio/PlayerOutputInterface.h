#pragma once

namespace mivo_audio {

// What a player's output asks of the player while it plays (output thread).
// The player engine's Player implements all but ResetPlayer and Play.
class PlayerOutputInterface {
public:
    virtual ~PlayerOutputInterface() = default;

    virtual bool HasPendingCaesura() = 0;
    virtual bool CurrentSongIsAttacca() = 0;
    virtual void GUINotifyCaesura() = 0;
    virtual void ResetPlayer() = 0;
    // A jump (vamp, repeat, cut or skip) is marked and not yet taken by the output.
    virtual bool GetJump() = 0;
    virtual void ClearJump() = 0;
    // The target of the last flow-control jump (vamp, repeat or cut).
    virtual unsigned int GetJumpForVampRepeatOrCut() = 0;
    // A skip's exit cancelled a caesura inside the skipped region.
    virtual bool GetFermataCanceledCaesura() = 0;
    virtual void Play() = 0;
};

} // namespace mivo_audio
