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
    // Measured as the view's TextMetrics does, so the thinning needs no view.
    , labelWidth(TextMetricsWidth(QString::fromStdString(label)))
{
    MakeViewUnlessPooled();
}

void TimeLineMarkerController::ConnectView(QObject* view)
{
    MivoEventController::ConnectView(view);
    connect(view, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
    connect(view, SIGNAL(dragged(int, int)), this, SLOT(Dragged_(int, int)));
}

double TimeLineMarkerController::LayoutWidth() const
{
    return labelWidth + 5.0;
}

void TimeLineMarkerController::SetViewScale(double scale)
{
    SetViewProperty("viewScale", scale);
}

void TimeLineMarkerController::SetLabelVisible(bool visible)
{
    SetViewProperty("visibleLabel", visible);
    SetViewProperty("labelPending", false);
}

} // namespace mivo::qt
