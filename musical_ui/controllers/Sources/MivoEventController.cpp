#include "MivoEventController.h"

#include <QVariant>

namespace mivo::qt {

MivoEventController::MivoEventController(
    const cmn::MivoEvent* event, bool editable, QQmlEngine* engine, const QUrl& viewUrl, QObject* parentItem)
    : QmlController(engine, viewUrl, parentItem, true)
    , event(event)
{
    SetEditable(editable);
    if (QObject* view = GetQmlObject()) {
        connect(view, SIGNAL(clicked()), this, SLOT(Clicked_()));
    }
}

void MivoEventController::SetEditable(bool value)
{
    // The view starts not editable; only a change is written.
    if (value == editable) {
        return;
    }
    editable = value;
    SetViewProperty("editable", editable);
}

void MivoEventController::SetSelected(bool value)
{
    selected = value;
    SetViewProperty("selected", selected);
}

void MivoEventController::Clicked_()
{
    SetSelected(!selected);
    emit SelectedSignal(event);
}

void MivoEventController::DoubleClicked_()
{
    emit DoubleClickedSignal();
}

void MivoEventController::Dragged_(int start, int end, bool adjustLeft, bool adjustRight)
{
    emit DraggedSignal(event, start, end, adjustLeft, adjustRight);
}

void MivoEventController::SetViewProperty(const char* name, const QVariant& value)
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty(name, value);
    }
}

} // namespace mivo::qt
