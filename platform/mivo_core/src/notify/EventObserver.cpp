/*
 * Routes GUI messages from the bus to one client callback, tagging each with an integer id the
 * client chose for that message kind. ids_ holds one atomic slot per GuiEventKind, so registration
 * and dispatch may run on different threads without a lock. SetCallbackFunc subscribes a lambda to
 * the "gui" topic that GuiDispatcher::Send publishes on. Kinds still holding kNone are dropped
 * before the callback runs. The destructor unsubscribes, because the lambda captures this.
 */
#include "mivo_core/notify/EventObserver.h"

namespace notify {

EventObserver::EventObserver(GuiDispatcher& dispatcher)
    : dispatcher_(dispatcher)
{
    // Every kind starts unregistered, so no message reaches the callback until its kind gets an
    // id.
    for (auto& id : ids_) {
        id.store(kNone);
    }
}

EventObserver::~EventObserver()
{
    // Without this, a later Notify would run a lambda whose captured this points at a destroyed
    // observer.
    dispatcher_.Bus().RemoveCallbacksForTarget(this);
}

void EventObserver::SetCallbackFunc(CallbackFunc callback, void* context)
{
    // Replacing the registration (rather than the function in place) keeps a
    // dispatch that is running on another thread away from a half-written function.
    dispatcher_.Bus().RemoveCallbacksForTarget(this);
    // A null callback just leaves the observer unsubscribed, which turns all delivery off.
    if (!callback) {
        return;
    }
    dispatcher_.Bus().AddCallback(
        this, "gui", [this, callback = std::move(callback), context](void* payload) {
            const auto* message = static_cast<const GuiMessage*>(payload);
            // The kind indexes ids_ directly; a value at or past kKinds is ignored rather than
            // read out of bounds.
            auto index = static_cast<std::size_t>(message->kind);
            if (index >= kKinds) {
                return;
            }
            int id = ids_[index].load();
            if (id == kNone) {
                return;
            }
            // The client receives its own id, not the kind. The text points into the sender's
            // string, which lives only while GuiDispatcher::Send runs, so a callback that keeps it
            // must copy it.
            callback(id, message->value, message->text, context);
        });
}

// Re-registering a kind overwrites its id. An out-of-range kind is silently ignored. The store is
// atomic, so a dispatch running at the same time sees either the old id or the new one.
void EventObserver::Register(GuiEventKind kind, int id)
{
    auto index = static_cast<std::size_t>(kind);
    if (index < kKinds) {
        ids_[index].store(id);
    }
}

void EventObserver::Unregister(GuiEventKind kind)
{
    // Storing kNone makes the dispatch lambda drop this kind again.
    Register(kind, kNone);
}

// Each of these wrappers fixes the kind for Register; the id is whatever the client wants echoed
// back to it.
void EventObserver::RegisterPlaybackStarted(int id)
{
    Register(GuiEventKind::PlaybackStarted, id);
}
void EventObserver::RegisterPlaybackStopped(int id)
{
    Register(GuiEventKind::PlaybackStopped, id);
}
void EventObserver::RegisterPlaybackPaused(int id)
{
    Register(GuiEventKind::PlaybackPaused, id);
}
void EventObserver::RegisterPlaybackFading(int id)
{
    Register(GuiEventKind::PlaybackFading, id);
}
void EventObserver::RegisterStatusFlowControl(int id)
{
    Register(GuiEventKind::StatusFlowControl, id);
}
void EventObserver::RegisterKey(int id)
{
    Register(GuiEventKind::Key, id);
}
void EventObserver::RegisterTempo(int id)
{
    Register(GuiEventKind::Tempo, id);
}
void EventObserver::RegisterMeter(int id)
{
    Register(GuiEventKind::Meter, id);
}
void EventObserver::RegisterTransposition(int id)
{
    Register(GuiEventKind::Transposition, id);
}
void EventObserver::RegisterTempoScale(int id)
{
    Register(GuiEventKind::TempoScale, id);
}
void EventObserver::RegisterBarBeat(int id)
{
    Register(GuiEventKind::BarBeat, id);
}
void EventObserver::RegisterMarker(int id)
{
    Register(GuiEventKind::Marker, id);
}
void EventObserver::RegisterPageNum(int id)
{
    Register(GuiEventKind::PageNum, id);
}
void EventObserver::RegisterPlayhead(int id)
{
    Register(GuiEventKind::Playhead, id);
}
void EventObserver::RegisterSongTitle(int id)
{
    Register(GuiEventKind::SongTitle, id);
}
void EventObserver::RegisterSongLoaded(int id)
{
    Register(GuiEventKind::SongLoaded, id);
}
void EventObserver::RegisterLearnedMIDICommand(int id)
{
    Register(GuiEventKind::LearnedMIDICommand, id);
}
void EventObserver::RegisterMIDICommandCanceled(int id)
{
    Register(GuiEventKind::MIDICommandCanceled, id);
}
void EventObserver::RegisterMidiNotification(int id)
{
    Register(GuiEventKind::MidiNotification, id);
}
void EventObserver::RegisterVampOn(int id)
{
    Register(GuiEventKind::VampOn, id);
}
void EventObserver::RegisterVampOff(int id)
{
    Register(GuiEventKind::VampOff, id);
}
void EventObserver::RegisterStatusVolume(int id)
{
    Register(GuiEventKind::StatusVolume, id);
}
void EventObserver::RegisterCaesura(int id)
{
    Register(GuiEventKind::Caesura, id);
}
void EventObserver::RegisterStatusTargetTempo(int id)
{
    Register(GuiEventKind::StatusTargetTempo, id);
}
void EventObserver::RegisterStatusActualTempo(int id)
{
    Register(GuiEventKind::StatusActualTempo, id);
}
void EventObserver::RegisterStatusTempoDifference(int id)
{
    Register(GuiEventKind::StatusTempoDifference, id);
}
void EventObserver::RegisterProgramChange(int id)
{
    Register(GuiEventKind::ProgramChange, id);
}
void EventObserver::RegisterAllTracksMuted(int id)
{
    Register(GuiEventKind::AllTracksMuted, id);
}

} // namespace notify
