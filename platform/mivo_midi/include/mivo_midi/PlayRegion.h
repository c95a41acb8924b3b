#pragma once

namespace mivo_midi {

// A tick range [start, end) of a song in which the changelog changes how it is
// played: a tempo scale or a transposition.
template <typename Value> struct PlayRegion {
    unsigned int start = 0;
    unsigned int end = 0;
    Value value {};

    bool Contains(unsigned int tick) const { return tick >= start && tick < end; }
};

using TempoScaleRegion = PlayRegion<double>;
using TranspositionRegion = PlayRegion<int>;

} // namespace mivo_midi
