#pragma once

#include "SteppedPlayerRig.h"

#include <mivo_midi/RecorderSink.h>
#include <mivo_midi/TimeSource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace midi_player_test {

// A note as the recorder heard it: its pitch, when it started and stopped (by
// schedule), and how late its start went out against that schedule.
struct PlayedNote {
    int pitch;
    mivo_midi::TimeSource::TimePoint on;
    std::optional<mivo_midi::TimeSource::TimePoint> off;
    std::chrono::nanoseconds late { 0 };
};

// The notes as they sounded, across channels by pitch; a note started again
// while it sounds is a fault.
inline std::vector<PlayedNote> PlayedNotes(const std::vector<mivo_midi::RecordedEvent>& events, int& faults)
{
    std::vector<PlayedNote> notes;
    std::map<int, std::size_t> sounding;
    faults = 0;
    for (const mivo_midi::RecordedEvent& e : events) {
        if (e.IsNoteOn()) {
            if (sounding.count(e.data1) != 0) {
                ++faults;
            }
            sounding[e.data1] = notes.size();
            notes.push_back({ e.data1, e.scheduled, std::nullopt,
                std::chrono::duration_cast<std::chrono::nanoseconds>(e.actual - e.scheduled) });
        } else if (e.IsNoteOff()) {
            auto it = sounding.find(e.data1);
            if (it != sounding.end()) {
                notes[it->second].off = e.scheduled;
                sounding.erase(it);
            }
        }
    }
    return notes;
}

inline double Ms(std::chrono::nanoseconds d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Times of one clock agree to well within a microsecond (rounding apart).
inline bool Near(mivo_midi::TimeSource::TimePoint a, mivo_midi::TimeSource::TimePoint b)
{
    return std::chrono::abs(a - b) < std::chrono::microseconds(1);
}

// Stops the player, lets the stop be heard, and returns the notes heard; none
// was started again while it sounded.
inline std::vector<PlayedNote> StopAndTakeNotes(SteppedPlayerRig& rig)
{
    rig.player->Stop();
    rig.Run(std::chrono::milliseconds(50));
    int faults = 0;
    std::vector<PlayedNote> notes = PlayedNotes(rig.Recorded(), faults);
    EXPECT_EQ(faults, 0);
    return notes;
}

} // namespace midi_player_test
