/*
 * Draws a caesura as a fixed-width symbol whose left edge sits at the event's pixel. The base
 * class places the view and sends clicks. This class adds double-clicks, drags and the view's
 * scale.
 */
#include "TimeLineCaesuraController.h"

#include <QVariant>

namespace mivo::qt {

namespace {

// The symbol's width in TimeLineCaesura.qml.
constexpr double symbolWidth = 11.0;

} // namespace

TimeLineCaesuraController::TimeLineCaesuraController(const cmn::MivoEvent* event, bool editable, int x,
    QQmlEngine* engine, QObject* parentItem, TimelineViewPool* pool)
    : MivoEventController(
        event, editable, engine, ViewFile(QStringLiteral("TimeLineCaesura.qml")), parentItem, x, pool)
{
    // Called last in the constructor, so the view hooks run with this class's overrides.
    MakeViewUnlessPooled();
}

void TimeLineCaesuraController::ConnectView(QObject* view)
{
    MivoEventController::ConnectView(view);
    connect(view, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
    // A two-argument drag leaves both adjust flags at their false defaults.
    connect(view, SIGNAL(dragged(int, int)), this, SLOT(Dragged_(int, int)));
}

double TimeLineCaesuraController::LayoutWidth() const
{
    return symbolWidth;
}

void TimeLineCaesuraController::SetViewScale(double scale)
{
    SetViewProperty("viewScale", scale);
}

} // namespace mivo::qt
