#pragma once

#include <mivo_midi_app_core/mivo_midi_app_core_export.h>

#include <mivo_player_core/gui/GuiUpdate.h>

class MidiPlayer;

namespace gui {

// The tick source of the GUI position for a MIDI player: the ticks the output
// has played, oldest first; when none are queued, the tick that sounds while
// playing, or the last tick shown while stopped, paused or waiting for the
// conductor's pickup beat. Once the player is shut down it gives nothing.
//
// Threads: the engine's GUI update timer (GetNextTickIndex); the output thread
// queues ticks through the base.
class MIVO_MIDI_APP_CORE_EXPORT MidiAppGuiUpdate : public GuiUpdate {
public:
    explicit MidiAppGuiUpdate(MidiPlayer& player);
    ~MidiAppGuiUpdate() override;

    // (tick) -> true when `tick` is a position to show; false with the last tick
    // shown when there is nothing new.
    bool GetNextTickIndex(unsigned int* tick);

    MidiPlayer& GetPlayer() { return player; }

private:
    // Takes the oldest queued tick; false when the queue is empty.
    bool GetNextGuiUpdateTickIndex(unsigned int* tick);
    unsigned int LastTick();

    MidiPlayer& player;
};

} // namespace gui
