#pragma once

#include "PointToolController.h"

#include <kit/Types.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <QVariant>

namespace mivo::qt {

// The caesura tool: a stop at one beat, moved later by a microshift that may not
// reach before the song's allowed start nor past the room the player reports
// after the beat.
//
// GUI thread only.
class CaesuraToolController : public EditToolOf<PointToolController, PointToolKind::kCaesura> {
    Q_OBJECT
public:
    using EditToolOf::EditToolOf;

    void RefreshShiftInputs() override;
    // The caesura goes at the start position; an existing one keeps the slider's
    // floor at the player's minimum start tick, whatever minStartTick says.
    void OpenForNewEvent(const TL::BarsBeats& start, const TL::BarsBeats& end, UInt32 minStartTick) override;
    void OpenForEvent(cmn::MivoEvent* event, UInt32 minStartTick) override;

public slots:
    void onCaesuraCreationRequest(QVariant bar, QVariant beat, double inShift);
    void onCaesuraChangeRequest(QVariant bar, QVariant beat, double inShift);
};

} // namespace mivo::qt
