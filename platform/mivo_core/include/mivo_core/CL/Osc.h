#pragma once

#include <mivo_core/CL/OscProperties.h>
#include <mivo_core/cmn/MivoEvent.h>

namespace CL {

// An OSC cue: when playback passes the tick, its message goes to one of the show's
// OSC destinations. Default-constructible and copyable: it travels by value
// through queued signals.
class Osc : public cmn::MivoEvent {
public:
    static constexpr unsigned char kCode = 'S';

    Osc();
    Osc(std::uint32_t start, std::string eventId, OscProperties properties);
    Osc(const Osc&) = default;
    Osc& operator=(const Osc&) = default;
    ~Osc() override;

    // The message.
    std::string value() const override;
};

} // namespace CL
