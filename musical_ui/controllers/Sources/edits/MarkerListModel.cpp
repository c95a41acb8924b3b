#include "MarkerListModel.h"

#include <algorithm>
#include <cstdint>

namespace mivo::qt {

namespace {

enum Role { NameRole = 257, LocationRole = 258 };

} // namespace

MarkerListModel::MarkerListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int MarkerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant MarkerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows.size())) {
        return {};
    }
    const MarkerInfoItem& row = rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case NameRole:
        return QString::fromStdString(row.name);
    case LocationRole:
        return QString::fromStdString(row.location);
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkerListModel::roleNames() const
{
    return { { NameRole, "name" }, { LocationRole, "location" } };
}

void MarkerListModel::SetItems(std::vector<MarkerInfoItem> items)
{
    beginResetModel();
    rows = std::move(items);
    std::stable_sort(rows.begin(), rows.end(),
        [](const MarkerInfoItem& a, const MarkerInfoItem& b) { return a.tick < b.tick; });
    ticks.clear();
    for (const MarkerInfoItem& row : rows) {
        ticks.push_back(row.tick);
    }
    endResetModel();
}

MarkerInfoItem MarkerListModel::ItemAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        return {};
    }
    return rows[static_cast<std::size_t>(row)];
}

int MarkerListModel::IndexOf(const MarkerInfoItem& item) const
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name == item.name && rows[i].tick == item.tick) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int MarkerListModel::IndexOfPassedMarker(int tick) const
{
    // Player ticks are unsigned 32-bit positions.
    const auto after = std::upper_bound(ticks.begin(), ticks.end(), static_cast<std::uint32_t>(tick),
        [](std::uint32_t value, int rowTick) { return value < static_cast<std::uint32_t>(rowTick); });
    return static_cast<int>(after - ticks.begin()) - 1;
}

} // namespace mivo::qt
