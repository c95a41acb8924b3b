#pragma once

#include <mivo_core/CL/Osc.h>

namespace mivo {

// The application's side of OSC cues: the player hands it each cue that
// playback passes (ExecuteEvent now, EnqueueEvent for the cue queue) and the
// port its OSC listener should use.
class PlayerOscCallback {
public:
    virtual ~PlayerOscCallback() = default;
    virtual void ExecuteEvent(const CL::Osc& cue, unsigned int delayMs) = 0;
    virtual void EnqueueEvent(const CL::Osc& cue, unsigned int delayMs) = 0;
    virtual void SetPort(unsigned short port) = 0;
};

} // namespace mivo
