#pragma once

#include <mivo_core/CL/IntValueEvent.h>

namespace CL {

// A region whose click plays at another resolution; the value is the resolution the player offered.
class Click : public IntValueEvent {
public:
    static constexpr unsigned char kCode = 'L';

    Click();
    Click(std::uint32_t start, std::uint32_t end, std::string eventId, int value);
    Click(const Click&) = default;
    Click& operator=(const Click&) = default;
    ~Click() override;
};

} // namespace CL
