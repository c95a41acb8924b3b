#pragma once

#include <OscProcInterface.h>

#include <QObject>

#include <memory>
#include <set>
#include <string>

class Interface;

namespace mivo {

// Turns incoming OSC commands into operations of the loaded show's player. What
// the main window controller owns (fades, seeks, playhead jumps, the replay of
// queued cues, the OSC lamp) is asked for through the signals.
//
// Owned by the OSC server; GUI thread only, like the server. Signals are meant
// for direct connections.
class MivoOscCallbacks : public QObject, public osc::OscProcInterface {
    Q_OBJECT
public:
    MivoOscCallbacks(std::shared_ptr<Interface> player, const std::string& showName);
    ~MivoOscCallbacks() override;

    // An empty show or song addresses whatever is loaded.
    bool IsTargetShow(const std::string& show) const;
    bool IsCurrentSong(const std::string& song) const;
    // Both of the above.
    bool Addresses(const std::string& show, const std::string& song) const override;
    // Jumps to `tick`, or past the song's audio end into the next song.
    void SeekToEventTick(unsigned tick);

    void OnStop(const std::string& show, const std::string& song) override;
    void OnPlay(const std::string& show, const std::string& song) override;
    void OnFadeOut(const std::string& show, const std::string& song, float seconds) override;
    void OnFadeTo(const std::string& show, const std::string& song, float seconds, float gain,
        bool gotoNextSong) override;
    void OnNextSong(const std::string& show, const std::string& song) override;
    void OnPrevSong(const std::string& show, const std::string& song) override;
    void OnPrevMarker(const std::string& show, const std::string& song) override;
    void OnNextMarker(const std::string& show, const std::string& song) override;
    void OnPrevBar(const std::string& show, const std::string& song) override;
    void OnNextBar(const std::string& show, const std::string& song) override;
    void OnPlayheadForward(const std::string& show, const std::string& song, int ticks) override;
    void OnPlayheadBack(const std::string& show, const std::string& song, int ticks) override;
    void OnSetVolume(float gain) override;
    void OnAdjustVolume(const std::string& show, const std::string& song, float decibels) override;
    void OnAdvance(const std::string& show, const std::string& song) override;
    void OnPause(const std::string& show, const std::string& song) override;
    void OnEventGo(const std::string& show, const std::string& song, const std::string& eventId) override;
    void OnMessage(const osc::OscMessage& message) override;

signals:
    // Times in milliseconds; the gain is linear.
    void FadeRequested(float fadeTime);
    void FadeToRequested(float fadeTime, float targetVolumePercent, bool gotoNextSong);
    void RequestPlayQueudOscEvents();
    void Notification();
    void NextMarkerRequested();
    void PrevMarkerRequested();
    void NextBarRequested();
    void PrevBarRequested();
    void PlayheadJumpRequested(int ticks);

private:
    std::shared_ptr<Interface> player;
    std::string showName;
    std::string oscShowName;
    std::set<unsigned char> eventGoKinds;
};

} // namespace mivo
