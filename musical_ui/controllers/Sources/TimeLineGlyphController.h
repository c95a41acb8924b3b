#pragma once

#include "MivoEventController.h"

#include <QString>

namespace mivo::qt {

// An OSC cue's symbol on the effects row, centred on its position.
class TimeLineGlyphController : public MivoEventController {
public:
    // x in timeline units; an empty picture keeps the view's own.
    TimeLineGlyphController(const cmn::MivoEvent* event, bool editable, int x, QQmlEngine* engine,
        QObject* parentItem, const QString& picture, bool enableOsc);

    void SetViewScale(double scale);
};

} // namespace mivo::qt
