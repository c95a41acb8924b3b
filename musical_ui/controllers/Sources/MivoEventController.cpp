#include "MivoEventController.h"

#include <QVariant>

namespace mivo::qt {

namespace {

QVariantMap WithEditable(QVariantMap properties, bool editable)
{
    // The view starts not editable: only an editable item says so.
    if (editable) {
        properties.insert(QStringLiteral("editable"), true);
    }
    return properties;
}

} // namespace

MivoEventController::MivoEventController(const cmn::MivoEvent* event, bool editable, QQmlEngine* engine,
    const QUrl& viewUrl, QObject* parentItem, const QVariantMap& initialProperties)
    : QmlController(engine, viewUrl, parentItem, true, WithEditable(initialProperties, editable))
    , event(event)
    , editable(editable)
{
    if (QObject* view = GetQmlObject()) {
        connect(view, SIGNAL(clicked()), this, SLOT(Clicked_()));
    }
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
