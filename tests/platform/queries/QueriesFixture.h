#pragma once

#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_core/mivo_midi/SongData.h>

#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/Meter.h>

#include <cstdint>
#include <string>
#include <vector>

namespace queries_test {

// A time signature from a tick on, with the MIDI clocks per click its file gives.
TL::Meter MeterAt(std::uint32_t tick, int numerator, int denominator, int clocksPerClick = 24);

struct SongShape {
    std::string number = "1";
    std::vector<TL::Meter> meters { MeterAt(0, 4, 4) };
    std::uint32_t endTick = 4 * 1920;
    int pickupBeats = 0;
    std::uint16_t ticksPerQuarter = 480;
    bool clickTrack = false; // a "Click" track on channel 10, so that the song clicks
};

// A song without voices: only its time signatures, length, bar naming and, when
// asked for, a click track.
mivo_midi::SongData MakeSong(const SongShape& shape);
mivo_midi::ShowData MakeShow(const std::vector<SongShape>& songs);

// (tick, bar label, beat) of every position, to compare grids in one line.
struct Position {
    std::uint32_t tick;
    std::string bar;
    int beat;
    friend bool operator==(const Position&, const Position&) = default;
};
std::vector<Position> Positions(const std::vector<TL::BarsBeats>& grid);
std::ostream& operator<<(std::ostream& out, const Position& p);

// The demo show the build wrote; empty when this build has none.
std::string DemoShowFolder();

} // namespace queries_test
