#pragma once

#include "EventInfoItem.h"
#include "QmlController.h"

class QQuickItem;

namespace cmn {
class MivoEvent;
}

namespace mivo::qt {

class EditModel;
class EventListModel;

// The edit panel's event list: the current song's changelog events; choosing a
// row selects the event for editing and on the timeline, a double-click opens its
// tool. While it refreshes or is set from outside its own signals are blocked;
// the view's row reports still reach the event bus, so the edit model follows.
//
// GUI thread only.
class EventListController : public QmlController {
    Q_OBJECT
public:
    EventListController(QQuickItem* view, EditModel* editModel);
    ~EventListController() override;

    void Refresh();
    // Makes the event's row current without reporting it back.
    void SelectEvent(const cmn::MivoEvent& event);
    void SetCurrentIndex(int index);

    EventListModel* GetModel() const { return model; }

signals:
    void CurrentItemChangedSignal(EventInfoItem item);
    void EditSelectedItem();

public slots:
    void CurrentItemChanged(int index);
    void EditSelectedItem_();

private:
    EventListModel* model = nullptr;
    EditModel* editModel = nullptr;
};

} // namespace mivo::qt
