#pragma once

#include "MarkerInfoItem.h"
#include "RowListModel.h"

#include <functional>
#include <string>
#include <vector>

namespace mivo::qt {

// The current song's markers in ascending tick order.
class MarkerListModel : public RowListModel<MarkerInfoItem> {
    Q_OBJECT
public:
    explicit MarkerListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the items, sorted stably by tick. An item without a location shows
    // the one the locator gives for its tick, asked when the row is read: a long
    // song's list holds markers by the hundred thousand, and few ever show.
    void SetItems(std::vector<MarkerInfoItem> items);
    void SetLocator(std::function<std::string(int tick)> value) { locator = std::move(value); }
    // The first row of the same name and tick; -1 when none.
    int IndexOf(const MarkerInfoItem& item) const;
    // The last row at or before the tick; -1 when none.
    int IndexOfPassedMarker(int tick) const;

private:
    std::vector<int> ticks;
    std::function<std::string(int tick)> locator;
};

} // namespace mivo::qt
