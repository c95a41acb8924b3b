#pragma once

#include "RangeToolController.h"

namespace mivo::qt {

// The transpose tool: a region played a number of half steps higher or lower.
class TransposeToolController : public EditToolOf<RangeToolController, RangeToolKind::kTranspose> {
public:
    using EditToolOf::EditToolOf;
};

} // namespace mivo::qt
