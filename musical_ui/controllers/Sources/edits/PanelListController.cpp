#include "PanelListController.h"

#include <QQuickItem>
#include <QVariant>

#include <mivo_core/notify/CallbackDispatcher.h>

namespace mivo::qt {

PanelListController::PanelListController(QQuickItem* view, const char* selectedNotice)
    : QmlController(view, nullptr)
    , selectedNotice(selectedNotice)
{
}

PanelListController::~PanelListController()
{
    if (QObject* view = GetQmlObject()) {
        disconnect(view, nullptr, this, nullptr);
        view->setProperty("model", QVariant());
    }
    delete listModel;
}

void PanelListController::ShowModel(QObject* model)
{
    listModel = model;
    if (QObject* view = GetQmlObject()) {
        view->setProperty("model", QVariant::fromValue(model));
        // A list view makes its first row current when it gets a filled model:
        // nothing is chosen until the user or the edit controller chooses.
        SetCurrentIndex(-1);
        connect(view, SIGNAL(currentItemChanged(int)), this, SLOT(CurrentItemChanged(int)));
    }
}

void PanelListController::CurrentItemChanged(int index)
{
    if (index == -1) {
        return;
    }
    int row = index;
    notify::callbackDispatcher.Notify(selectedNotice, &row);
    EmitChosen(index);
}

void PanelListController::SetCurrentIndex(int index)
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty("currentIndex", index);
    }
}

} // namespace mivo::qt
