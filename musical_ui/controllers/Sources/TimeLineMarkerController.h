#pragma once

#include "MivoEventController.h"

#include <string>

namespace mivo::qt {

// A labelled marker on its row: a changelog marker, or the song's key, tempo or
// meter (those carry no event). With its label hidden it shows a small diamond.
class TimeLineMarkerController : public MivoEventController {
public:
    // x in timeline units; the view comes from `pool` when it has one.
    TimeLineMarkerController(const cmn::MivoEvent* event, bool editable, const std::string& label, int x,
        QQmlEngine* engine, QObject* parentItem, TimelineViewPool* pool = nullptr);

    void SetViewScale(double scale);
    void SetLabelVisible(bool visible);
};

} // namespace mivo::qt
