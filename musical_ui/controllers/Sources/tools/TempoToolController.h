#pragma once

#include "RangeToolController.h"

namespace mivo::qt {

// The tempo-scale tool: a region played faster or slower, entered as a
// percentage of the written tempo.
class TempoToolController : public EditToolOf<RangeToolController, RangeToolKind::kTempo> {
public:
    using EditToolOf::EditToolOf;
};

} // namespace mivo::qt
