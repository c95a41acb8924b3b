#pragma once

#include <mivo_core/cmn/MivoEvent.h>

namespace CL {

// Base of the kinds whose value is a whole number (a count, half steps, a click
// resolution): their text value is that number in decimal.
class IntValueEvent : public cmn::MivoEvent {
public:
    ~IntValueEvent() override;
    std::string value() const override;

protected:
    IntValueEvent(unsigned char code, std::uint32_t start, std::uint32_t end, std::string eventId, int value);
    IntValueEvent(const IntValueEvent&) = default;
    IntValueEvent& operator=(const IntValueEvent&) = default;
};

} // namespace CL
