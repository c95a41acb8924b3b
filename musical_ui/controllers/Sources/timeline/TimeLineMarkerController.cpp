/*
 * Draws a labelled marker whose layout width comes from measuring its label text, not its view, so
 * a row can be thinned before views exist. The label and the pending flag go into each view's
 * initial values. SetLabelVisible later settles the label and ends the pending state.
 */
#include "TimeLineMarkerController.h"

#include <QString>
#include <QVariant>

namespace mivo::qt {

TimeLineMarkerController::TimeLineMarkerController(const cmn::MivoEvent* event, bool editable,
    const std::string& label, int x, QQmlEngine* engine, QObject* parentItem, TimelineViewPool* pool,
    bool labelDecidedLater)
    : MivoEventController(
        event, editable, engine, ViewFile(QStringLiteral("TimeLineMarker.qml")), parentItem, x, pool)
    , label(QString::fromStdString(label))
    , labelDecidedLater(labelDecidedLater)
{
    MakeViewUnlessPooled();
}

ViewValues TimeLineMarkerController::InitialViewValues() const
{
    ViewValues values = MivoEventController::InitialViewValues();
    values.push_back({ "labelText", label });
    // Written for every view, so a reused view drops a pending state left from its earlier item.
    values.push_back({ "labelPending", labelDecidedLater });
    return values;
}

void TimeLineMarkerController::ConnectView(QObject* view)
{
    MivoEventController::ConnectView(view);
    connect(view, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
    connect(view, SIGNAL(dragged(int, int)), this, SLOT(Dragged_(int, int)));
}

double TimeLineMarkerController::LayoutWidth() const
{
    // Measured when first needed, as the view's TextMetrics measures it, so the
    // thinning needs no view: most markers of a long song are never measured.
    if (labelWidth < 0.0) {
        labelWidth = TextMetricsWidth(label);
    }
    // Five pixels of room past the text: a 40-pixel label lays out 45 wide.
    return labelWidth + 5.0;
}

double TimeLineMarkerController::MostLayoutWidth() const
{
    // Until LayoutWidth has cached a measure, this uses MostTextWidth and measures nothing.
    return labelWidth >= 0.0 ? LayoutWidth() : MostTextWidth(label) + 5.0;
}

void TimeLineMarkerController::SetViewScale(double scale)
{
    SetViewProperty("viewScale", scale);
}

void TimeLineMarkerController::SetLabelVisible(bool visible)
{
    SetViewProperty("visibleLabel", visible);
    // Any call ends the pending state, whether the label shows or not.
    SetViewProperty("labelPending", false);
}

} // namespace mivo::qt
