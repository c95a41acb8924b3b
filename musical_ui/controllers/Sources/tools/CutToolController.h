#pragma once

#include "RangeToolController.h"

namespace mivo::qt {

// The cut tool: a region between an In and an Out position that playback jumps
// over (a CL::Cut).
class CutToolController : public EditToolOf<RangeToolController, RangeToolKind::kCut> {
public:
    using EditToolOf::EditToolOf;
};

} // namespace mivo::qt
