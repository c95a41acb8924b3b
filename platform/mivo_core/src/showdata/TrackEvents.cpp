/*
 * Gives one shared empty event list, built on first use, for callers that have no events to point
 * at.
 */
#include <mivo_core/mivo_midi/TrackEvents.h>

namespace mivo_midi {

const TrackEvents::Events& TrackEvents::None()
{
    static const Events none;
    return none;
}

} // namespace mivo_midi
