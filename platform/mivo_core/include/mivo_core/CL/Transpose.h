#pragma once

#include <mivo_core/CL/IntValueEvent.h>

namespace CL {

// The region is transposed by value half steps.
class Transpose : public IntValueEvent {
public:
    static constexpr unsigned char kCode = 'C';

    Transpose();
    Transpose(std::uint32_t start, std::uint32_t end, std::string eventId, int value);
    Transpose(const Transpose&) = default;
    Transpose& operator=(const Transpose&) = default;
    ~Transpose() override;
};

} // namespace CL
