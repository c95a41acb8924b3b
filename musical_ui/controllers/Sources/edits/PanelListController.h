#pragma once

#include "QmlController.h"

class QQuickItem;

namespace mivo::qt {

// The common part of the edit panel's lists of the current song (events,
// markers): the view shows the list's model, which the list owns, and nothing is
// chosen in it until the user or the edit controller chooses. A row the view
// reports goes to the event bus under the list's notice, then out as the list's
// own signal. While a list refreshes or is set from outside its own signals are
// blocked; the view's row reports still reach the event bus, so the edit model
// follows.
//
// GUI thread only.
class PanelListController : public QmlController {
    Q_OBJECT
public:
    ~PanelListController() override;

    void SetCurrentIndex(int index);

public slots:
    void CurrentItemChanged(int index);

protected:
    // selectedNotice names the event bus notice of a chosen row; it outlives the
    // list.
    PanelListController(QQuickItem* view, const char* selectedNotice);

    // Hands the filled model to the view (the list deletes it), clears the row
    // the view makes current then and follows the view's row reports.
    void ShowModel(QObject* model);
    // Emits the list's signal for a row the view reports.
    virtual void EmitChosen(int row) = 0;

private:
    const char* selectedNotice;
    QObject* listModel = nullptr;
};

} // namespace mivo::qt
