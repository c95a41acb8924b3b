#pragma once

#include "EventInfoItem.h"
#include "RowListModel.h"

#include <vector>

namespace mivo::qt {

class EditModel;

// The current song's changelog events, one row per panel event of the edit model
// and in its order. Bar texts are asked of the player at every read, so they
// follow its current song.
class EventListModel : public RowListModel<EventInfoItem> {
    Q_OBJECT
public:
    explicit EventListModel(EditModel* editModel, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void SetItems(std::vector<EventInfoItem> items);
    // The first equal row; -1 when none.
    int IndexOf(const EventInfoItem& item) const;

private:
    EditModel* editModel = nullptr;
};

} // namespace mivo::qt
