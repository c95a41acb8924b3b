#pragma once

#include "MarkerInfoItem.h"
#include "RowListModel.h"

#include <vector>

namespace mivo::qt {

// The current song's markers in ascending tick order.
class MarkerListModel : public RowListModel<MarkerInfoItem> {
    Q_OBJECT
public:
    explicit MarkerListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the items, sorted stably by tick.
    void SetItems(std::vector<MarkerInfoItem> items);
    // The first row of the same name and tick; -1 when none.
    int IndexOf(const MarkerInfoItem& item) const;
    // The last row at or before the tick; -1 when none.
    int IndexOfPassedMarker(int tick) const;

private:
    std::vector<int> ticks;
};

} // namespace mivo::qt
