#pragma once

#include <mivo_core/CL/SfxProperties.h>
#include <mivo_core/cmn/MivoEvent.h>

namespace CL {

// A sound effect that sounds over a region (kind 'R', "Ambient Sfx").
class AmbientSfx : public cmn::MivoEvent {
public:
    static constexpr unsigned char kCode = 'R';

    AmbientSfx();
    AmbientSfx(std::uint32_t start, std::uint32_t end, std::string eventId, SfxProperties properties);
    AmbientSfx(const AmbientSfx&) = default;
    AmbientSfx& operator=(const AmbientSfx&) = default;
    ~AmbientSfx() override;

    // The sound effect's name.
    std::string value() const override;
};

} // namespace CL
