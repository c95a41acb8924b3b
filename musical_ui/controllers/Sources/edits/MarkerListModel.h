#pragma once

#include "MarkerInfoItem.h"

#include <QAbstractListModel>

#include <vector>

namespace mivo::qt {

// The current song's markers in ascending tick order.
class MarkerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MarkerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the items, sorted stably by tick.
    void SetItems(std::vector<MarkerInfoItem> items);
    // An empty item for a row outside the list.
    MarkerInfoItem ItemAt(int row) const;
    // The first row of the same name and tick; -1 when none.
    int IndexOf(const MarkerInfoItem& item) const;
    // The last row at or before the tick; -1 when none.
    int IndexOfPassedMarker(int tick) const;

private:
    std::vector<MarkerInfoItem> rows;
    std::vector<int> ticks;
};

} // namespace mivo::qt
