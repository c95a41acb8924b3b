#include "EventListController.h"

#include "EditModel.h"
#include "EventListModel.h"

#include <QQuickItem>
#include <QSignalBlocker>
#include <QVariant>

#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/notify/CallbackDispatcher.h>

namespace mivo::qt {

EventListController::EventListController(QQuickItem* view, EditModel* editModel)
    : QmlController(view, nullptr)
    , model(new EventListModel(editModel))
    , editModel(editModel)
{
    Refresh();
    if (view != nullptr) {
        view->setProperty("model", QVariant::fromValue(static_cast<QObject*>(model)));
        // A list view makes its first row current when it gets a filled model:
        // nothing is chosen until the user or the edit controller chooses.
        SetCurrentIndex(-1);
        connect(view, SIGNAL(currentItemChanged(int)), this, SLOT(CurrentItemChanged(int)));
        connect(view, SIGNAL(editSelectedItem()), this, SLOT(EditSelectedItem_()));
    }
}

EventListController::~EventListController()
{
    if (QObject* view = GetQmlObject()) {
        disconnect(view, nullptr, this, nullptr);
        view->setProperty("model", QVariant());
    }
    delete model;
}

void EventListController::CurrentItemChanged(int index)
{
    if (index == -1) {
        return;
    }
    int row = index;
    notify::callbackDispatcher.Notify(notify::names::EVT_CHANGE_LOG_PANEL_SELECTED, &row);
    emit CurrentItemChangedSignal(model->ItemAt(index));
}

void EventListController::EditSelectedItem_()
{
    emit EditSelectedItem();
}

void EventListController::Refresh()
{
    const QSignalBlocker blocker(this);
    std::vector<EventInfoItem> items;
    for (const std::unique_ptr<cmn::MivoEvent>& event : editModel->RefreshPanelEvents()) {
        items.push_back(MakeEventInfoItem(*event));
    }
    SetCurrentIndex(-1);
    model->SetItems(std::move(items));
}

void EventListController::SelectEvent(const cmn::MivoEvent& event)
{
    const QSignalBlocker blocker(this);
    SetCurrentIndex(model->IndexOf(MakeEventInfoItem(event)));
}

void EventListController::SetCurrentIndex(int index)
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty("currentIndex", index);
    }
}

} // namespace mivo::qt
