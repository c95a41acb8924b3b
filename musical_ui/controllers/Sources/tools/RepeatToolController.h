#pragma once

#include "RangeToolController.h"

namespace mivo::qt {

// The repeat tool: a region played again a number of times, a CL::Repeat.
class RepeatToolController : public EditToolOf<RangeToolController, RangeToolKind::kRepeat> {
public:
    using EditToolOf::EditToolOf;
};

} // namespace mivo::qt
