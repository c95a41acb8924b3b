#pragma once

namespace mivo_midi {

// A tick range [start, end) of a song in which the changelog changes how it is
// played: a tempo scale, a transposition or the click's resolution.
template <typename Value> struct PlayRegion {
    unsigned int start = 0;
    unsigned int end = 0;
    Value value {};

    bool Contains(unsigned int tick) const { return tick >= start && tick < end; }
};

using TempoScaleRegion = PlayRegion<double>;
using TranspositionRegion = PlayRegion<int>;
using ClickRegion = PlayRegion<int>; // the click's note value (mivo_core/TL/ClickResolution.h)

} // namespace mivo_midi
