/*
 * Keeps the marker list's rows in tick order beside a copy of their ticks, so the marker the
 * playhead passed is found by binary search. A row's bar location is asked of the locator only
 * when that row is read.
 */
#include "MarkerListModel.h"

#include "WindowNumbers.h"

#include <algorithm>
#include <cstdint>

namespace mivo::qt {

namespace {

enum Role { NameRole = 257, LocationRole = 258 };

} // namespace

MarkerListModel::MarkerListModel(QObject* parent)
    : RowListModel(parent)
{
}

QVariant MarkerListModel::data(const QModelIndex& index, int role) const
{
    const MarkerInfoItem* found = RowAt(index);
    if (found == nullptr) {
        return {};
    }
    const MarkerInfoItem& row = *found;
    switch (role) {
    case NameRole:
        return QString::fromStdString(row.name);
    case LocationRole:
        return window_numbers::Digits(
            QString::fromStdString(row.location.empty() && locator ? locator(row.tick) : row.location));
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
    const auto byTick = [](const MarkerInfoItem& a, const MarkerInfoItem& b) { return a.tick < b.tick; };
    // Rows usually arrive in tick order, so the sort runs only when needed. It is stable, so
    // markers of one tick keep their given order.
    if (!std::is_sorted(rows.begin(), rows.end(), byTick)) {
        std::stable_sort(rows.begin(), rows.end(), byTick);
    }
    // ticks mirrors rows index for index; IndexOfPassedMarker relies on that.
    ticks.clear();
    ticks.reserve(rows.size());
    for (const MarkerInfoItem& row : rows) {
        ticks.push_back(row.tick);
    }
    endResetModel();
}

int MarkerListModel::IndexOf(const MarkerInfoItem& item) const
{
    // Location is left out, so a row made from an event alone, which has none, still matches.
    return FindRow(
        [&item](const MarkerInfoItem& row) { return row.name == item.name && row.tick == item.tick; });
}

int MarkerListModel::IndexOfPassedMarker(int tick) const
{
    // Player ticks are unsigned 32-bit positions.
    const auto after = std::upper_bound(ticks.begin(), ticks.end(), static_cast<std::uint32_t>(tick),
        [](std::uint32_t value, int rowTick) { return value < static_cast<std::uint32_t>(rowTick); });
    // upper_bound finds the first row after the tick, and the row before it is the answer. With
    // ticks {0, 480, 960}, tick 600 gives row 1 and tick 960 gives row 2; with ticks {480}, tick
    // 100 gives -1.
    return static_cast<int>(after - ticks.begin()) - 1;
}

} // namespace mivo::qt
