#pragma once

#include "MivoEventController.h"

#include <QString>
#include <QUrl>

namespace mivo::qt {

// An OSC cue's symbol on the effects row, centred on its position.
class TimeLineGlyphController : public MivoEventController {
public:
    // x in timeline units; an empty picture shows the generic effect symbol. With
    // `pool` the item starts without a view (see TimelineItemController).
    TimeLineGlyphController(const cmn::MivoEvent* event, bool editable, int x, QQmlEngine* engine,
        QObject* parentItem, const QString& picture, bool enableOsc, TimelineViewPool* pool = nullptr);

    void SetViewScale(double scale);

protected:
    ViewValues InitialViewValues() const override;
    void ConnectView(QObject* view) override;
    double LayoutX() const override;
    double LayoutWidth() const override;

private:
    QUrl picture;
    bool enableOsc = false;
};

} // namespace mivo::qt
