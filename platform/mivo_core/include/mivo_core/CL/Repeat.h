#pragma once

#include <mivo_core/CL/IntValueEvent.h>

namespace CL {

// The region is repeated; the value is the repeat count (1 or more).
class Repeat : public IntValueEvent {
public:
    static constexpr unsigned char kCode = 'A';

    Repeat();
    Repeat(std::uint32_t start, std::uint32_t end, std::string eventId, int value);
    Repeat(const Repeat&) = default;
    Repeat& operator=(const Repeat&) = default;
    ~Repeat() override;
};

} // namespace CL
