#pragma once

#include "MivoEventController.h"

namespace mivo::qt {

// A caesura symbol on the markers row.
class TimeLineCaesuraController : public MivoEventController {
    Q_OBJECT
public:
    // x in timeline units; the view comes from `pool` when it has one.
    TimeLineCaesuraController(const cmn::MivoEvent* event, bool editable, int x, QQmlEngine* engine,
        QObject* parentItem, TimelineViewPool* pool = nullptr);

    void SetViewScale(double scale);
};

} // namespace mivo::qt
