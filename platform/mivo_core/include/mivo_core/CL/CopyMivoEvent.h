#pragma once

#include <mivo_core/cmn/MivoEvent.h>

#include <memory>

namespace CL {

// A copy of any event, of the same kind (the dynamic type follows the code).
std::shared_ptr<cmn::MivoEvent> CopyMivoEvent(const cmn::MivoEvent& event);

// A new, empty event of the kind with this code ('@', 'A', ... 'S', 'Q', 'R').
// Throws std::invalid_argument for a code that is no kind of event.
std::unique_ptr<cmn::MivoEvent> MakeMivoEvent(unsigned char code);

} // namespace CL
