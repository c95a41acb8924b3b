#pragma once

#include "MivoEventController.h"

namespace mivo::qt {

// A caesura symbol on the markers row.
class TimeLineCaesuraController : public MivoEventController {
    Q_OBJECT
public:
    // x in timeline units.
    TimeLineCaesuraController(
        const cmn::MivoEvent* event, bool editable, int x, QQmlEngine* engine, QObject* parentItem);

    void SetViewScale(double scale);
};

} // namespace mivo::qt
