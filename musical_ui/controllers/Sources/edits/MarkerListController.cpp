#include "MarkerListController.h"

#include "EditModel.h"
#include "MarkerListModel.h"

#include <QQuickItem>
#include <QSignalBlocker>
#include <QVariant>

#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/notify/CallbackDispatcher.h>

namespace mivo::qt {

MarkerListController::MarkerListController(QQuickItem* view, EditModel* editModel)
    : QmlController(view, nullptr)
    , model(new MarkerListModel())
    , editModel(editModel)
{
    Refresh();
    if (view != nullptr) {
        view->setProperty("model", QVariant::fromValue(static_cast<QObject*>(model)));
        // A list view makes its first row current when it gets a filled model:
        // nothing is chosen until the user or the edit controller chooses.
        SetCurrentIndex(-1);
        connect(view, SIGNAL(currentItemChanged(int)), this, SLOT(CurrentItemChanged_(int)));
    }
}

MarkerListController::~MarkerListController()
{
    if (QObject* view = GetQmlObject()) {
        disconnect(view, nullptr, this, nullptr);
        view->setProperty("model", QVariant());
    }
    delete model;
}

void MarkerListController::CurrentItemChanged_(int index)
{
    if (index == -1) {
        return;
    }
    int row = index;
    notify::callbackDispatcher.Notify(notify::names::EVT_MARKER_PANEL_SELECTED, &row);
    emit CurrentItemChangedSignal(model->ItemAt(index));
}

void MarkerListController::Refresh()
{
    const QSignalBlocker blocker(this);
    std::vector<MarkerInfoItem> items;
    for (const auto& [marker, bar] : editModel->RefreshMarkers()) {
        items.push_back({ marker->value(), bar, static_cast<int>(marker->abs_time()) });
    }
    SetCurrentIndex(-1);
    model->SetItems(std::move(items));
}

void MarkerListController::SelectMarker(const cmn::MivoEvent& marker)
{
    const QSignalBlocker blocker(this);
    const MarkerInfoItem item { marker.value(), {}, static_cast<int>(marker.abs_time()) };
    SetCurrentIndex(model->IndexOf(item));
}

void MarkerListController::SetCurrentIndex(int index)
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty("currentIndex", index);
    }
}

void MarkerListController::SetPassedIndex(int index)
{
    if (index == passedIndex) {
        return;
    }
    passedIndex = index;
    if (QObject* view = GetQmlObject()) {
        view->setProperty("passedIndex", index);
    }
    emit PassedIndexChanged(index);
}

} // namespace mivo::qt
