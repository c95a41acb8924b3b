#pragma once

#include <mivo_core/CL/IntValueEvent.h>

namespace CL {

// A skip: the region plays normally, and the user's exit inside it leaves for its
// end at once. (The changelog's own name for it is Fermata.) The value is unused (0).
class Fermata : public IntValueEvent {
public:
    static constexpr unsigned char kCode = 'M';

    Fermata();
    Fermata(std::uint32_t start, std::uint32_t end, std::string eventId, int value);
    Fermata(const Fermata&) = default;
    Fermata& operator=(const Fermata&) = default;
    ~Fermata() override;
};

} // namespace CL
