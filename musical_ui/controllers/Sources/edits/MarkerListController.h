#pragma once

#include "MarkerInfoItem.h"
#include "QmlController.h"

class QQuickItem;

namespace cmn {
class MivoEvent;
}

namespace mivo::qt {

class EditModel;
class MarkerListModel;

// The edit panel's marker list: the current song's markers with their bars, the
// marker the playhead passed, and the choice of a marker for seeking and editing.
// While it refreshes or is set from outside its own signals are blocked; the
// view's row reports still reach the event bus, so the edit model follows.
//
// GUI thread only.
class MarkerListController : public QmlController {
    Q_OBJECT
    Q_PROPERTY(int passedIndex READ GetPassedIndex WRITE SetPassedIndex NOTIFY PassedIndexChanged)
public:
    MarkerListController(QQuickItem* view, EditModel* editModel);
    ~MarkerListController() override;

    void Refresh();
    // Makes the marker's row current without reporting it back.
    void SelectMarker(const cmn::MivoEvent& marker);
    void SetCurrentIndex(int index);

    int GetPassedIndex() const { return passedIndex; }
    void SetPassedIndex(int index);

    MarkerListModel* GetModel() const { return model; }

signals:
    void CurrentItemChangedSignal(MarkerInfoItem item);
    void PassedIndexChanged(int index);

public slots:
    void CurrentItemChanged_(int index);

private:
    MarkerListModel* model = nullptr;
    EditModel* editModel = nullptr;
    int passedIndex = -1;
};

} // namespace mivo::qt
