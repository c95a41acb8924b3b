#pragma once

#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/TimelineSequence.h>
#include <mivo_core/cmn/SequenceTemplate.h>

#include <vector>

namespace mivo::qt {

// The bar-and-beat grid of the current song as the edit model holds it: made once
// from what the player gives for the song, never changed, only replaced.
class BarsBeatsEventSequence : public TL::TimelineSequence<TL::BarsBeats> {
public:
    BarsBeatsEventSequence() = default;
    // Both throw std::runtime_error when two successive downbeats share a tick.
    explicit BarsBeatsEventSequence(const cmn::SequenceTemplate<TL::BarsBeats>& entries);
    explicit BarsBeatsEventSequence(std::vector<TL::BarsBeats> entries);
    // A null sequence gives an empty grid.
    explicit BarsBeatsEventSequence(const cmn::SequenceTemplate<TL::BarsBeats>* entries);
};

} // namespace mivo::qt
