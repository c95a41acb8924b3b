/*
 * Passes the three callbacks and the click level on to MidiShowControlWithClick, and builds the
 * stream collection and clock-based play rules from the same show data, user controls and clock.
 */
#include <mivo_bellwyn/BellwynShowControl.h>

BellwynShowControl::BellwynShowControl(ActiveSongNumber& activeSongNumber, mivo_midi::ShowData& showData,
    UserControls& userControls, MidiClock& clock, std::function<bool()> loadNextSongAttacca,
    std::function<bool()> seekToCaesuraStop, std::function<void()> hitCaesura,
    std::function<double()> clickLevel)
    : MidiShowControlWithClick(activeSongNumber, showData, userControls, clock,
        std::move(loadNextSongAttacca), std::move(seekToCaesuraStop), std::move(hitCaesura),
        std::move(clickLevel))
    , streams_(showData)
    , howToPlay_(userControls, clock)
{
}

// The destructor is defined here, out of line.
BellwynShowControl::~BellwynShowControl() = default;
