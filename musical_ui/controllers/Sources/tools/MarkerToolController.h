#pragma once

#include "PointToolController.h"

#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <QString>

namespace mivo::qt {

// The marker tool: a named marker at one beat.
//
// GUI thread only.
class MarkerToolController : public EditToolOf<PointToolController, PointToolKind::kMarker> {
    Q_OBJECT
public:
    using EditToolOf::EditToolOf;

public slots:
    void onMarkerCreationRequest(QString bar, int beat, QString value);
    void onMarkerChangeRequest(QString bar, int beat, QString value);
};

} // namespace mivo::qt
