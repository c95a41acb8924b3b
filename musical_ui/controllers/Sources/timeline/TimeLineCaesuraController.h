#pragma once

#include "MivoEventController.h"

namespace mivo::qt {

// A caesura symbol on the markers row.
class TimeLineCaesuraController : public MivoEventController {
    Q_OBJECT
public:
    // x in timeline units. With `pool` the item starts without a view (see
    // TimelineItemController).
    TimeLineCaesuraController(const cmn::MivoEvent* event, bool editable, int x, QQmlEngine* engine,
        QObject* parentItem, TimelineViewPool* pool = nullptr);

    void SetViewScale(double scale);

protected:
    void ConnectView(QObject* view) override;
    double LayoutWidth() const override;
};

} // namespace mivo::qt
