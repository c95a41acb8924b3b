#pragma once

#include <mivo_core/CL/IntValueEvent.h>

namespace CL {

// A stop at one tick: playback halts there until the user continues. The value is
// unused (0); VersionTarget says whether it acts in this product, the sibling
// product or both.
class Caesura : public IntValueEvent {
public:
    static constexpr unsigned char kCode = 'N';

    Caesura();
    Caesura(std::uint32_t start, std::string eventId, int value);
    Caesura(const Caesura&) = default;
    Caesura& operator=(const Caesura&) = default;
    ~Caesura() override;
};

} // namespace CL
