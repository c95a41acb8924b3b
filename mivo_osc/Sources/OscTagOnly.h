#pragma once

#include "OscParam.h"

namespace mivo::osc {

// An argument that is its type tag alone and takes no bytes: true ('T'),
// false ('F'), nil ('N') or impulse ('I'). It converts to nothing, so a
// command that needs a value takes its default or refuses it.
class OscTagOnly : public OscParam {
public:
    // Throws std::invalid_argument for a type that carries data.
    explicit OscTagOnly(OscParamType type);
};

} // namespace mivo::osc
