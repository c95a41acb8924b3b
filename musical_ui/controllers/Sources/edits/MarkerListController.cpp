#include "MarkerListController.h"

#include "EditModel.h"
#include "MarkerListModel.h"

#include <QQuickItem>
#include <QSignalBlocker>

#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/notify/Names.h>

namespace mivo::qt {

MarkerListController::MarkerListController(QQuickItem* view, EditModel* editModel)
    : PanelListController(view, notify::names::EVT_MARKER_PANEL_SELECTED)
    , model(new MarkerListModel())
    , editModel(editModel)
{
    model->SetLocator([editModel](int tick) { return editModel->GetMarkerLocation(tick); });
    Refresh();
    ShowModel(model);
}

void MarkerListController::EmitChosen(int row)
{
    emit CurrentItemChangedSignal(model->ItemAt(row));
}

void MarkerListController::Refresh()
{
    const QSignalBlocker blocker(this);
    // A long song's list takes a while to fill: read again only when the
    // markers may differ (the first song's load follows the list's making).
    if (editModel->MarkersUpToDate()) {
        SetCurrentIndex(-1);
        return;
    }
    // Without locations: the model asks for those of the rows that show.
    std::vector<MarkerInfoItem> items;
    const std::vector<cmn::MivoEvent*>& markers = editModel->RefreshMarkers();
    items.reserve(markers.size());
    for (const cmn::MivoEvent* marker : markers) {
        items.push_back({ marker->value(), {}, static_cast<int>(marker->abs_time()) });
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
