#pragma once

#include <mivo_midi/TimeSource.h>

#include <atomic>
#include <cstdint>

namespace mivo_midi {

// A move of the master gain from `from` to `to` between two instants of the
// output's time source, in a straight line; `tag` names it to whoever waits
// for its end (0: nobody).
struct GainRamp {
    double from = 1.0;
    double to = 1.0;
    TimeSource::Duration::rep start = 0;
    TimeSource::Duration::rep end = 0;
    std::uint64_t tag = 0;

    // From the gain `now` (on `current`) to `target` over `seconds`.
    static GainRamp Towards(
        const GainRamp& current, double target, double seconds, std::uint64_t tag, TimeSource::TimePoint now);
    double At(TimeSource::TimePoint now) const;
    bool EndedAt(TimeSource::TimePoint now) const { return now.time_since_epoch().count() >= end; }
};

// A ramp as its writers publish it and the output reads it without waiting:
// a sequence counter that is odd while a write is under way. Writers serialise
// among themselves.
class PublishedGainRamp {
public:
    void Store(const GainRamp& ramp);
    // False (and `ramp` untouched) while a write is under way.
    bool Load(GainRamp& ramp) const;

private:
    std::atomic<std::uint64_t> sequence_ { 0 };
    std::atomic<double> from_ { 1.0 };
    std::atomic<double> to_ { 1.0 };
    std::atomic<TimeSource::Duration::rep> start_ { 0 };
    std::atomic<TimeSource::Duration::rep> end_ { 0 };
    std::atomic<std::uint64_t> tag_ { 0 };
};

// A channel volume (0-127) as it goes out under `gain`.
std::uint8_t VolumeUnderGain(int volume, double gain);
// The volume (before the gain) to send a channel again so that it is heard
// under `gain`, or -1 when what was sent last still holds. A volume of -1 was
// never set (the instrument's default, 100); a sent volume of -1 was never sent.
int VolumeToResend(int volume, int sentVolume, double gain);

} // namespace mivo_midi
