#include "MivoEventController.h"

#include <QVariant>

namespace mivo::qt {

MivoEventController::MivoEventController(const cmn::MivoEvent* event, bool editable, QQmlEngine* engine,
    const QUrl& viewUrl, QObject* parentItem, int position, TimelineViewPool* pool)
    : TimelineItemController(engine, viewUrl, parentItem, position, pool)
    , event(event)
    , editable(editable)
{
}

ViewValues MivoEventController::InitialViewValues() const
{
    // Written whatever it is: a view used again may come from an editable item.
    return { { "basePosition", KeptPosition() }, { "editable", editable } };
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
    return KeptPosition();
}

void MivoEventController::SetSelected(bool value)
{
    // A selection goes to every item of the timeline; only those it changes
    // keep a value (a view starts unselected, a view used again too).
    if (value == selected) {
        return;
    }
    selected = value;
    SetViewProperty("selected", selected);
}

void MivoEventController::Clicked_()
{
    SetSelected(!selected);
    emit SelectedSignal(event);
    if (listener != nullptr) {
        listener->ItemSelected(event);
    }
}

void MivoEventController::DoubleClicked_()
{
    emit DoubleClickedSignal();
    if (listener != nullptr) {
        listener->ItemDoubleClicked(*this);
    }
}

void MivoEventController::Dragged_(int start, int end, bool adjustLeft, bool adjustRight)
{
    emit DraggedSignal(event, start, end, adjustLeft, adjustRight);
    if (listener != nullptr) {
        listener->ItemDragged(event, start, end, adjustLeft, adjustRight);
    }
}

} // namespace mivo::qt
