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

    bool Contains(unsigned int tick) const { return tick >= start && tick < end; }
};
