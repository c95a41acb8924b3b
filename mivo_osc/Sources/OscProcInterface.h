#pragma once

#include <string>

namespace mivo::osc {

class OscMessage;

// The handler of incoming OSC commands; OscProcessor calls one operation per
// message. `show` and `song` are passed as they stood in the address, empty when
// absent. Every operation does nothing by default except OnError, which writes
// "<context>: <message>" and an empty line to standard error, and Addresses,
// which takes every show and song.
//
// Called on the thread of the OSC server (the GUI thread).
class OscProcInterface {
public:
    OscProcInterface() = default;
    OscProcInterface(const OscProcInterface&) = delete;
    OscProcInterface& operator=(const OscProcInterface&) = delete;

    virtual void OnStop(const std::string& show, const std::string& song);
    virtual void OnPlay(const std::string& show, const std::string& song);
    virtual void OnFadeOut(const std::string& show, const std::string& song, float seconds);
    virtual void OnFadeTo(
        const std::string& show, const std::string& song, float seconds, float gain, bool gotoNextSong);
    virtual void OnNextSong(const std::string& show, const std::string& song);
    virtual void OnPrevSong(const std::string& show, const std::string& song);
    virtual void OnPrevMarker(const std::string& show, const std::string& song);
    virtual void OnNextMarker(const std::string& show, const std::string& song);
    virtual void OnPrevBar(const std::string& show, const std::string& song);
    virtual void OnNextBar(const std::string& show, const std::string& song);
    virtual void OnPlayheadForward(const std::string& show, const std::string& song, int ticks);
    virtual void OnPlayheadBack(const std::string& show, const std::string& song, int ticks);
    // `gain` is linear (1.0 is 0 dB).
    virtual void OnSetVolume(float gain);
    // `decibels` is signed: negative for volumedown.
    virtual void OnAdjustVolume(const std::string& show, const std::string& song, float decibels);
    virtual void OnAdvance(const std::string& show, const std::string& song);
    virtual void OnPause(const std::string& show, const std::string& song);
    virtual void OnEventGo(const std::string& show, const std::string& song, const std::string& eventId);
    virtual void OnError(const std::string& message, const std::string& context);
    virtual void OnSfxPlay(const std::string& show, const std::string& sfxId);
    virtual void OnSfxStop(const std::string& show, const std::string& sfxId);
    virtual void OnSfxStopAll(const std::string& show);
    // Called first for every message, before its address is looked at.
    virtual void OnMessage(const OscMessage& message);
    virtual void OnSfxFadeTo(
        const std::string& show, const std::string& sfxId, double gain, float milliseconds);
    // Whether a command for `show` and `song` is for this handler; asked before
    // OnSetVolume, which carries neither. Every command is, by default.
    virtual bool Addresses(const std::string& show, const std::string& song) const;

    virtual ~OscProcInterface();
};

} // namespace mivo::osc
