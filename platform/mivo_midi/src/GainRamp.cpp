/*
 * Describes a linear gain change over a span of time. The current ramp is shared between threads
 * through a sequence-counted set of atomics. A channel volume and a gain are turned into the
 * volume byte to send.
 */
#include <mivo_midi/GainRamp.h>

#include <algorithm>
#include <cmath>

namespace mivo_midi {
namespace {

// What a channel's volume is before anything set it.
constexpr int kDefaultVolume = 100;

} // namespace

GainRamp GainRamp::Towards(
    const GainRamp& current, double target, double seconds, std::uint64_t tag, TimeSource::TimePoint now)
{
    GainRamp ramp;
    // Starting from the current ramp's value at now avoids a jump: halfway through a 1.0 to 0.0
    // ramp, the new ramp starts at 0.5.
    ramp.from = current.At(now);
    ramp.to = target;
    ramp.start = now.time_since_epoch().count();
    ramp.end = (now + SecondsToDuration(seconds)).time_since_epoch().count();
    ramp.tag = tag;
    return ramp;
}

double GainRamp::At(TimeSource::TimePoint now) const
{
    const auto at = now.time_since_epoch().count();
    // Checked before start, so a zero-length ramp (start equal to end) yields the target without
    // dividing by zero.
    if (at >= end) {
        return to;
    }
    if (at <= start) {
        return from;
    }
    // Linear interpolation: from 0.2 to 1.0, a quarter of the way gives 0.4.
    const double done = static_cast<double>(at - start) / static_cast<double>(end - start);
    return from + (to - from) * done;
}

void PublishedGainRamp::Store(const GainRamp& ramp)
{
    // The sequence is odd while the fields change. Load sees that, or a changed count, and reports
    // failure instead of a mixed ramp.
    sequence_.fetch_add(1);
    from_.store(ramp.from);
    to_.store(ramp.to);
    start_.store(ramp.start);
    end_.store(ramp.end);
    tag_.store(ramp.tag);
    sequence_.fetch_add(1);
}

bool PublishedGainRamp::Load(GainRamp& ramp) const
{
    const std::uint64_t before = sequence_.load();
    if (before % 2 != 0) {
        return false;
    }
    GainRamp read;
    read.from = from_.load();
    read.to = to_.load();
    read.start = start_.load();
    read.end = end_.load();
    read.tag = tag_.load();
    if (sequence_.load() != before) {
        return false;
    }
    ramp = read;
    return true;
}

std::uint8_t VolumeUnderGain(int volume, double gain)
{
    // Scaled, rounded and kept in 0-127: 100 at 0.5 gives 50, and 100 at 1.5 gives 127.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(volume * gain)), 0, 127));
}

int VolumeToResend(int volume, int sentVolume, double gain)
{
    // A negative value means not set and stands for 100. With the volume unset, 100 sent and gain
    // 0.8, the scaled 80 differs from 100, so 100 is returned to resend; -1 means nothing to send.
    const int base = volume >= 0 ? volume : kDefaultVolume;
    const int sent = sentVolume >= 0 ? sentVolume : kDefaultVolume;
    return VolumeUnderGain(base, gain) != sent ? base : -1;
}

} // namespace mivo_midi
