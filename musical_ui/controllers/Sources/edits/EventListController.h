#pragma once

#include "EventInfoItem.h"
#include "PanelListController.h"

namespace cmn {
class MivoEvent;
}

namespace mivo::qt {

class EditModel;
class EventListModel;

// The edit panel's event list: the current song's changelog events; choosing a
// row selects the event for editing and on the timeline, a double-click opens its
// tool.
//
// GUI thread only.
class EventListController : public PanelListController {
    Q_OBJECT
public:
    EventListController(QQuickItem* view, EditModel* editModel);

    void Refresh();
    // Makes the event's row current without reporting it back.
    void SelectEvent(const cmn::MivoEvent& event);

    EventListModel* GetModel() const { return model; }

signals:
    void CurrentItemChangedSignal(EventInfoItem item);
    void EditSelectedItem();

public slots:
    void EditSelectedItem_();

protected:
    void EmitChosen(int row) override;

private:
    EventListModel* model = nullptr;
    EditModel* editModel = nullptr;
};

} // namespace mivo::qt
