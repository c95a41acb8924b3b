#pragma once

#include "MivoEventController.h"

#include <QString>

#include <map>

namespace mivo::qt {

// Region kinds of the timeline's edits row.
using TimeRegionKind = int;

// Fill colour of a region by its kind: 0 cut, 1 skip, 2 repeat, 3 vamp, 4 tempo
// scale, 5 transpose, 6 click.
extern const std::map<TimeRegionKind, QString> regionColorByKind;

// The colour of a kind; kinds without an entry are drawn in a neutral grey.
QString RegionColorForKind(TimeRegionKind kind);

// A coloured region (cut, skip, vamp, ...) on the edits row; its handles resize it.
class TimeRegionController : public MivoEventController {
    Q_OBJECT
public:
    // x and width in timeline units. With `pool` the item starts without a view
    // (see TimelineItemController).
    TimeRegionController(const cmn::MivoEvent* event, bool editable, int x, int width, TimeRegionKind kind,
        QQmlEngine* engine, QObject* parentItem, TimelineViewPool* pool = nullptr);

    TimeRegionKind GetKind() const { return kind; }

signals:
    // Kept for a later view as well.
    void SetBasePosition(int position);
    void SetViewScale(double scale);

protected:
    ViewValues InitialViewValues() const override;
    void ConnectView(QObject* view) override;
    double LayoutWidth() const override;

private:
    void KeepPlace();

    TimeRegionKind kind = 0;
    int width = 0;
    int firstX = 0;
};

} // namespace mivo::qt
