#pragma once

#include "MivoEventController.h"

#include <string>

namespace mivo::qt {

// A labelled marker on its row: a changelog marker, or the song's key, tempo or
// meter (those carry no event). With its label hidden it shows a small diamond.
class TimeLineMarkerController : public MivoEventController {
public:
    // x in timeline units; the view comes from `pool` when it has one. With
    // `labelDecidedLater` the view makes neither its label nor its diamond until
    // the first SetLabelVisible: a timeline thins its labels right after a build,
    // and most of a crowded row's markers never show their label.
    TimeLineMarkerController(const cmn::MivoEvent* event, bool editable, const std::string& label, int x,
        QQmlEngine* engine, QObject* parentItem, TimelineViewPool* pool = nullptr,
        bool labelDecidedLater = false);

    void SetViewScale(double scale);
    void SetLabelVisible(bool visible);
};

} // namespace mivo::qt
