#pragma once

#include "MivoEventController.h"

#include <QString>

#include <string>

namespace mivo::qt {

// A labelled marker on its row: a changelog marker, or the song's key, tempo or
// meter (those carry no event). With its label hidden it shows a small diamond.
class TimeLineMarkerController : public MivoEventController {
public:
    // x in timeline units. With `pool` the item starts without a view (see
    // TimelineItemController). With `labelDecidedLater` the view makes neither
    // its label nor its diamond until the first SetLabelVisible: a timeline thins
    // its labels right after a build, and most of a crowded row's markers never
    // show their label.
    TimeLineMarkerController(const cmn::MivoEvent* event, bool editable, const std::string& label, int x,
        QQmlEngine* engine, QObject* parentItem, TimelineViewPool* pool = nullptr,
        bool labelDecidedLater = false);

    void SetViewScale(double scale);
    void SetLabelVisible(bool visible);

protected:
    ViewValues InitialViewValues() const override;
    void ConnectView(QObject* view) override;
    // The label's measured width and a little room, whether it shows or not.
    double LayoutWidth() const override;
    double MostLayoutWidth() const override;

private:
    QString label;
    bool labelDecidedLater = false;
    // Not measured yet while negative.
    mutable double labelWidth = -1.0;
};

} // namespace mivo::qt
