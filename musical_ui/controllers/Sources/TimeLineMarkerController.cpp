/*
 * Builds a marker's view from TimeLineMarker.qml, taking it from `pool` when one is given, with
 * its label text, base position and pending flag as initial properties. It connects the view's
 * double-click and drag signals to the controller's slots and passes later scale and
 * label-visibility changes on to the view.
 */
#include "TimeLineMarkerController.h"

#include <QString>
#include <QVariant>

namespace mivo::qt {

TimeLineMarkerController::TimeLineMarkerController(const cmn::MivoEvent* event, bool editable,
    const std::string& label, int x, QQmlEngine* engine, QObject* parentItem, TimelineViewPool* pool,
    bool labelDecidedLater)
    : MivoEventController(event, editable, engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLineMarker.qml")), parentItem,
        { { QStringLiteral("labelText"), QString::fromStdString(label) },
            { QStringLiteral("basePosition"), x }, { QStringLiteral("labelPending"), labelDecidedLater } },
        pool)
{
    // The view may be absent, and then nothing is connected.
    if (QObject* view = GetQmlObject()) {
        // String-based connections are resolved at run time, so these signatures must match the
        // QML signals exactly.
        connect(view, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
        connect(view, SIGNAL(dragged(int, int)), this, SLOT(Dragged_(int, int)));
    }
}

void TimeLineMarkerController::SetViewScale(double scale)
{
    SetViewProperty("viewScale", scale);
}

void TimeLineMarkerController::SetLabelVisible(bool visible)
{
    // Visibility is set before the pending flag is cleared, so the view already knows whether to
    // make the label or the diamond once it stops waiting.
    SetViewProperty("visibleLabel", visible);
    SetViewProperty("labelPending", false);
}

} // namespace mivo::qt
