#pragma once

#include <mivo_core/cmn/MivoEvent.h>

namespace CL {

// A named position in a song. The name is the text value; it comes from changelog
// files and is shown as plain text only.
class Marker : public cmn::MivoEvent {
public:
    static constexpr unsigned char kCode = 'E';

    Marker();
    Marker(std::uint32_t start, std::string eventId, std::string text);
    Marker(const Marker&) = default;
    Marker& operator=(const Marker&) = default;
    ~Marker() override;
};

} // namespace CL
