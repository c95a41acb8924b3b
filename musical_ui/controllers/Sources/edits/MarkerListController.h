#pragma once

#include "MarkerInfoItem.h"
#include "PanelListController.h"

namespace cmn {
class MivoEvent;
}

namespace mivo::qt {

class EditModel;
class MarkerListModel;

// The edit panel's marker list: the current song's markers with their bars, the
// marker the playhead passed, and the choice of a marker for seeking and editing.
//
// GUI thread only.
class MarkerListController : public PanelListController {
    Q_OBJECT
    Q_PROPERTY(int passedIndex READ GetPassedIndex WRITE SetPassedIndex NOTIFY PassedIndexChanged)
public:
    MarkerListController(QQuickItem* view, EditModel* editModel);

    void Refresh();
    // Makes the marker's row current without reporting it back.
    void SelectMarker(const cmn::MivoEvent& marker);

    int GetPassedIndex() const { return passedIndex; }
    void SetPassedIndex(int index);

    MarkerListModel* GetModel() const { return model; }

signals:
    void CurrentItemChangedSignal(MarkerInfoItem item);
    void PassedIndexChanged(int index);

protected:
    void EmitChosen(int row) override;

private:
    MarkerListModel* model = nullptr;
    EditModel* editModel = nullptr;
    int passedIndex = -1;
};

} // namespace mivo::qt
