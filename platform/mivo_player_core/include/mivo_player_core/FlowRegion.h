#pragma once

#include <string>

// A region of the song's changelog that changes where playback goes: a cut
// ('B'), vamp ('@'), repeat ('A') or skip ('M'), with its ticks aligned down to
// the MIDI-clock grid so that every jump happens at a clock boundary.
struct FlowRegion {
    unsigned char code = 0;
    unsigned int start = 0;
    unsigned int end = 0;
    // Vamp: passes in all, 0 until the user exits. Repeat: passes in all.
    int count = 0;
    std::string eventId;

    // Loop state (vamp and repeat): jumps back taken in this run through the
    // region, the user asked to leave (vamp), and the region is done (it does not
    // loop at its end again until the position comes back to its start).
    int jumpsTaken = 0;
    bool exitRequested = false;
    bool released = false;

    bool Contains(unsigned int tick) const { return tick >= start && tick < end; }
    void ResetLoop()
    {
        jumpsTaken = 0;
        exitRequested = false;
        released = false;
    }
};
