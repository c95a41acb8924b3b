#pragma once

#include <mivo_core/CL/IntValueEvent.h>

namespace CL {

// The region loops value times; 0 loops until the performer releases it.
class Vamp : public IntValueEvent {
public:
    static constexpr unsigned char kCode = '@';

    Vamp();
    Vamp(std::uint32_t start, std::uint32_t end, std::string eventId, int value);
    Vamp(const Vamp&) = default;
    Vamp& operator=(const Vamp&) = default;
    ~Vamp() override;
};

} // namespace CL
