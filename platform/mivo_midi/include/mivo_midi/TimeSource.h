#pragma once

#include <chrono>
#include <memory>

namespace mivo_midi {

// Where the MIDI clock and the output thread read the time and where the output
// thread sleeps. The real one follows std::chrono::steady_clock; tests put in a
// ManualTimeSource and step the time by hand, so playback tests never sleep.
//
// Exactly one thread waits (the output thread of the output that uses the source);
// any thread may call Now and Wake.
class TimeSource {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Duration = Clock::duration;

    virtual ~TimeSource() = default;

    virtual TimePoint Now() const = 0;

    // Blocks until `deadline` has come or Wake has been called since the last
    // wait returned. TimePoint::max() waits for Wake alone.
    virtual void WaitUntil(TimePoint deadline) = 0;

    // Ends the current (or next) wait early. Never blocks; safe from any thread.
    virtual void Wake() = 0;

    // False for sources whose time only moves when someone moves it (offline
    // renders and tests).
    virtual bool IsRealTime() const { return true; }

    // A source of the same time for one more thread to wait on (the output's
    // sending thread waits apart from its preparing thread). Null: that thread
    // waits on the steady clock.
    virtual std::shared_ptr<TimeSource> MakeWaiter() { return nullptr; }
};

// Seconds as a duration of the time source's clock, rounded to the nearest tick.
inline TimeSource::Duration SecondsToDuration(double seconds)
{
    return std::chrono::duration_cast<TimeSource::Duration>(std::chrono::duration<double>(seconds));
}

inline double DurationToSeconds(TimeSource::Duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace mivo_midi
