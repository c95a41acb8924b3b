/*
 * Feeds the GUI refresh timer ticks for a MIDI player: queued ticks go first, oldest first, then
 * the output's position, or else the last tick shown.
 */
#include <mivo_midi_app_core/MidiAppGuiUpdate.h>

#include <mivo_midi_app_core/MidiPlayer.h>

namespace gui {

MidiAppGuiUpdate::MidiAppGuiUpdate(MidiPlayer& player)
    : GuiUpdate(player, [this](unsigned int* tick) { return GetNextTickIndex(tick); })
    , player(player)
{
}

MidiAppGuiUpdate::~MidiAppGuiUpdate()
{
    // The timer calls the tick source, which uses this object's members.
    StopTimer();
}

bool MidiAppGuiUpdate::GetNextGuiUpdateTickIndex(unsigned int* tick)
{
    std::lock_guard lock(guiUpdateMutex);
    if (pendingTicks.empty()) {
        return false;
    }
    *tick = pendingTicks.front();
    pendingTicks.pop_front();
    return true;
}

unsigned int MidiAppGuiUpdate::LastTick()
{
    std::lock_guard lock(guiUpdateMutex);
    return lastTick;
}

bool MidiAppGuiUpdate::GetNextTickIndex(unsigned int* tick)
{
    // Shutdown sets its flag while holding this mutex exclusively, so the flag cannot turn true
    // while the output is read below.
    std::shared_lock guard(player.tickSourceMutex_);
    if (player.IsShutDown()) {
        return false;
    }
    if (GetNextGuiUpdateTickIndex(tick)) {
        return true;
    }
    if (!UseCurrentPosition()) {
        // When playback is stopped, the last tick is still written, but false says no new tick
        // came.
        if (!player.IsPlaying()) {
            *tick = LastTick();
            return false;
        }
        if (!player.IsWaitingForConductor()) {
            *tick = player.midiOutput->GetTickIndex();
            return true;
        }
    }
    *tick = LastTick();
    return true;
}

} // namespace gui
