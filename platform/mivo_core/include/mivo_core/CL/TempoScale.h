#pragma once

#include <mivo_core/cmn/MivoEvent.h>

namespace CL {

// The region plays at the tempo times a factor (the float value; 0.9 is 90 %).
class TempoScale : public cmn::MivoEvent {
public:
    static constexpr unsigned char kCode = 'D';

    TempoScale();
    TempoScale(std::uint32_t start, std::uint32_t end, std::string eventId, double factor);
    TempoScale(const TempoScale&) = default;
    TempoScale& operator=(const TempoScale&) = default;
    ~TempoScale() override;

    // The factor as text ("0.9").
    std::string value() const override;
};

} // namespace CL
