#pragma once

#include <cstdint>

namespace mivo_midi {

// A page of the score package and the tick of its song where the page begins.
struct ScorePage {
    unsigned int page = 0;
    std::uint32_t tick = 0;

    friend bool operator==(const ScorePage&, const ScorePage&) = default;
};

} // namespace mivo_midi
