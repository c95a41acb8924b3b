#pragma once

#include <array>
#include <atomic>
#include <functional>

#include "mivo_core/notify/GuiDispatcher.h"

namespace notify {

// Receives the player layer's messages to the user interface. The subscriber sets
// one callback, then registers each kind it wants under an id of its own choosing;
// that id comes back as the callback's first argument. Kinds not registered are
// dropped. The callback runs on whichever thread sent the message. The destructor
// does not return while the callback runs on another thread.
class EventObserver {
public:
    using CallbackFunc = std::function<void(int id, int value, const char* text, void* context)>;

    explicit EventObserver(GuiDispatcher& dispatcher = guiDispatcher);
    ~EventObserver();
    EventObserver(const EventObserver&) = delete;
    EventObserver& operator=(const EventObserver&) = delete;

    void SetCallbackFunc(CallbackFunc callback, void* context);

    void RegisterPlaybackStarted(int id);
    void RegisterPlaybackStopped(int id);
    void RegisterPlaybackPaused(int id);
    void RegisterPlaybackFading(int id);
    void RegisterStatusFlowControl(int id);
    void RegisterKey(int id);
    void RegisterTempo(int id);
    void RegisterMeter(int id);
    void RegisterTransposition(int id);
    void RegisterTempoScale(int id);
    void RegisterBarBeat(int id);
    void RegisterMarker(int id);
    void RegisterPageNum(int id);
    void RegisterPlayhead(int id);
    void RegisterSongTitle(int id);
    void RegisterSongLoaded(int id);
    void RegisterLearnedMIDICommand(int id);
    void RegisterMIDICommandCanceled(int id);
    void RegisterMidiNotification(int id);
    void RegisterVampOn(int id);
    void RegisterVampOff(int id);
    void RegisterStatusVolume(int id);
    void RegisterCaesura(int id);
    void RegisterStatusTargetTempo(int id);
    void RegisterStatusActualTempo(int id);
    void RegisterStatusTempoDifference(int id);
    void RegisterProgramChange(int id);
    void RegisterAllTracksMuted(int id);

    void Register(GuiEventKind kind, int id);
    void Unregister(GuiEventKind kind);

private:
    static constexpr int kNone = -1;
    static constexpr std::size_t kKinds = static_cast<std::size_t>(GuiEventKind::Count);

    GuiDispatcher& dispatcher_;
    std::array<std::atomic<int>, kKinds> ids_;
};

} // namespace notify
