#pragma once

#include "EditToolController.h"

namespace mivo::qt {

// The kinds of the tools of one position; they add nothing to what every tool
// has.
struct PointToolKind : EditToolKind {
    static const PointToolKind kCaesura;
    static const PointToolKind kMarker;
    static const PointToolKind kOsc;
};

// The tools of one position (caesura, marker, OSC cue): their windows have no
// Out position, so only the In beat list follows the chosen bar. Each kind
// makes its event itself.
class PointToolController : public EditToolController {
    Q_OBJECT
public:
    using EditToolController::EditToolController;

    // The marker's way: the window on the event with its text. The tools with a
    // microshift open their own way.
    void OpenForEvent(cmn::MivoEvent* event, UInt32 minStartTick) override;
};

} // namespace mivo::qt
