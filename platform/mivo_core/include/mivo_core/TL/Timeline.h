#pragma once

#include <mivo_core/TL/Key.h>
#include <mivo_core/TL/Meter.h>
#include <mivo_core/TL/Tempo.h>

#include <cstdint>
#include <vector>

namespace TL {

// The tempo, meter and key maps of one song, each in ascending tick with at most
// one entry per tick. Tempo and meter always start at tick 0: where the file gives
// none there, the MIDI defaults (120 bpm, 4/4) stand in. Keys are only what the
// file gives; KeyAt answers C major before the first.
class Timeline {
public:
    Timeline();
    // Sorts each list by tick; of several entries on one tick the last one counts.
    Timeline(std::vector<Key> keys, std::vector<Tempo> tempos, std::vector<Meter> meters);

    const std::vector<Key>& GetKeys() const { return keys_; }
    const std::vector<Tempo>& GetTempos() const { return tempos_; }
    const std::vector<Meter>& GetMeters() const { return meters_; }

    // The entry in force at a tick (the last one at or before it).
    const Tempo& TempoAt(std::uint32_t tick) const;
    const Meter& MeterAt(std::uint32_t tick) const;
    Key KeyAt(std::uint32_t tick) const;

    // Seconds from tick 0 to `tick` along the tempo map, at tempo scale 1.
    double SecondsAt(std::uint32_t tick, std::uint16_t ticksPerQuarter) const;

    friend bool operator==(const Timeline&, const Timeline&) = default;

private:
    std::vector<Key> keys_;
    std::vector<Tempo> tempos_;
    std::vector<Meter> meters_;
};

} // namespace TL
