#include "MivoEventController.h"

#include <QVariant>

namespace mivo::qt {

namespace {

QVariantMap WithEditable(QVariantMap properties, bool editable)
{
    // Written whatever it is: a view used again may come from an editable item.
    properties.insert(QStringLiteral("editable"), editable);
    return properties;
}

} // namespace

MivoEventController::MivoEventController(const cmn::MivoEvent* event, bool editable, QQmlEngine* engine,
    const QUrl& viewUrl, QObject* parentItem, const QVariantMap& initialProperties, TimelineViewPool* pool)
    : TimelineItemController(engine, viewUrl, parentItem, WithEditable(initialProperties, editable), pool)
    , event(event)
    , editable(editable)
{
}

void MivoEventController::ConnectView(QObject* view)
{
    connect(view, SIGNAL(clicked()), this, SLOT(Clicked_()));
}

double MivoEventController::LayoutX() const
{
    return BasePosition() * ViewScale();
}

double MivoEventController::BasePosition() const
{
    return ViewProperty("basePosition").toDouble();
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

} // namespace mivo::qt
