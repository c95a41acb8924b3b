#pragma once

#include "RangeToolController.h"

namespace mivo::qt {

// The vamp tool: a region that loops a number of times (0: until released), a
// CL::Vamp.
class VampToolController : public EditToolOf<RangeToolController, RangeToolKind::kVamp> {
public:
    using EditToolOf::EditToolOf;
};

} // namespace mivo::qt
