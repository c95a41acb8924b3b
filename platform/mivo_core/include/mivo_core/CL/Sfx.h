#pragma once

#include <mivo_core/CL/SfxProperties.h>
#include <mivo_core/cmn/MivoEvent.h>

namespace CL {

// A sound effect started (or stopped) at one tick (kind 'Q').
class Sfx : public cmn::MivoEvent {
public:
    static constexpr unsigned char kCode = 'Q';

    Sfx();
    Sfx(std::uint32_t start, std::string eventId, SfxProperties properties);
    Sfx(const Sfx&) = default;
    Sfx& operator=(const Sfx&) = default;
    ~Sfx() override;

    // The sound effect's name.
    std::string value() const override;
};

} // namespace CL
