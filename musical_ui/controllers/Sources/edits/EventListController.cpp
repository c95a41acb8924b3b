/*
 * Fills the event list from the edit model's panel events and turns the row the view reports into
 * a signal that carries that row's item.
 */
#include "EventListController.h"

#include "EditModel.h"
#include "EventListModel.h"

#include <QQuickItem>
#include <QSignalBlocker>

#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/notify/Names.h>

namespace mivo::qt {

EventListController::EventListController(QQuickItem* view, EditModel* editModel)
    : PanelListController(view, notify::names::EVT_CHANGE_LOG_PANEL_SELECTED)
    , model(new EventListModel(editModel))
    , editModel(editModel)
{
    // Filled before ShowModel, so the view receives a complete model.
    Refresh();
    ShowModel(model);
    if (view != nullptr) {
        connect(view, SIGNAL(editSelectedItem()), this, SLOT(EditSelectedItem_()));
    }
}

void EventListController::EmitChosen(int row)
{
    emit CurrentItemChangedSignal(model->ItemAt(row));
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
    // The old current row would point into the replaced items, so no row stays current.
    SetCurrentIndex(-1);
    model->SetItems(std::move(items));
}

void EventListController::SelectEvent(const cmn::MivoEvent& event)
{
    const QSignalBlocker blocker(this);
    // Matches by value, comparing start, end, code, text and pairing. When nothing matches, -1
    // leaves no row current.
    SetCurrentIndex(model->IndexOf(MakeEventInfoItem(event)));
}

} // namespace mivo::qt
