/*
 * Builds a caesura symbol's view from TimeLineCaesura.qml at position x, taking the view from the
 * pool when one is given. The view's double-click and drag signals go to the base's DoubleClicked_
 * and Dragged_ slots. SetViewScale writes the scale to the view's viewScale property.
 */
#include "TimeLineCaesuraController.h"

#include <QVariant>

namespace mivo::qt {

TimeLineCaesuraController::TimeLineCaesuraController(const cmn::MivoEvent* event, bool editable, int x,
    QQmlEngine* engine, QObject* parentItem, TimelineViewPool* pool)
    : MivoEventController(event, editable, engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLineCaesura.qml")), parentItem,
        { { QStringLiteral("basePosition"), x } }, pool)
{
    // Without a view there is nothing to connect, so the controller stays silent.
    if (QObject* view = GetQmlObject()) {
        connect(view, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
        connect(view, SIGNAL(dragged(int, int)), this, SLOT(Dragged_(int, int)));
    }
}

void TimeLineCaesuraController::SetViewScale(double scale)
{
    SetViewProperty("viewScale", scale);
}

} // namespace mivo::qt
