#pragma once

#include "RangeToolController.h"

namespace mivo::qt {

// The skip tool: a region between an In and an Out position, kept in the
// changelog as a CL::Fermata.
class SkipToolController : public EditToolOf<RangeToolController, RangeToolKind::kSkip> {
public:
    using EditToolOf::EditToolOf;
};

} // namespace mivo::qt
