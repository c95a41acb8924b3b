/*
 * A MidiClock that uses a steady time source unless it is given another one, and a null source
 * also falls back to steady. The destructor detaches it from its output before the base is torn
 * down, and StartClock switches it to continuous mode.
 */
#include <mivo_midi/StandardMidiClockImpl.h>

#include <mivo_midi/SteadyTimeSource.h>

namespace mivo_midi {

StandardMidiClockImpl::StandardMidiClockImpl()
    : MidiClock(std::make_shared<SteadyTimeSource>())
{
}

StandardMidiClockImpl::StandardMidiClockImpl(std::shared_ptr<TimeSource> timeSource)
    : MidiClock(timeSource ? std::move(timeSource) : std::make_shared<SteadyTimeSource>())
{
}

StandardMidiClockImpl::~StandardMidiClockImpl()
{
    DetachFromOutput();
}

void StandardMidiClockImpl::SetClockTimer(std::shared_ptr<TimeSource> timeSource)
{
    SetTimeSource(std::move(timeSource));
}

void StandardMidiClockImpl::StartClock()
{
    ContinuousMode();
}

} // namespace mivo_midi
