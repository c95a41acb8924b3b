#pragma once

#include <mivo_core/CL/IntValueEvent.h>

namespace CL {

// Playback jumps from the start to the end of the region. The value is unused (0).
class Cut : public IntValueEvent {
public:
    static constexpr unsigned char kCode = 'B';

    Cut();
    Cut(std::uint32_t start, std::uint32_t end, std::string eventId, int value);
    Cut(const Cut&) = default;
    Cut& operator=(const Cut&) = default;
    ~Cut() override;
};

} // namespace CL
