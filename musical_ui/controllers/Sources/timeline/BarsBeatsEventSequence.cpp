/*
 * Builds the bar-and-beat grid from a sequence, a vector taken by value and moved, or a sequence
 * pointer that may be null. Each form hands its entries to the timeline sequence base.
 */
#include "BarsBeatsEventSequence.h"

#include <utility>

namespace mivo::qt {

BarsBeatsEventSequence::BarsBeatsEventSequence(const cmn::SequenceTemplate<TL::BarsBeats>& entries)
    : TL::TimelineSequence<TL::BarsBeats>(entries)
{
}

BarsBeatsEventSequence::BarsBeatsEventSequence(std::vector<TL::BarsBeats> entries)
    : TL::TimelineSequence<TL::BarsBeats>(std::move(entries))
{
}

BarsBeatsEventSequence::BarsBeatsEventSequence(const cmn::SequenceTemplate<TL::BarsBeats>* entries)
    : TL::TimelineSequence<TL::BarsBeats>(entries ? entries->GetEntries() : std::vector<TL::BarsBeats> {})
{
}

} // namespace mivo::qt
