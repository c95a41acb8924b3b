#include "ChangelogListModel.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace mivo::qt {

ChangelogListModel::ChangelogListModel()
    : QAbstractListModel(nullptr)
{
}

void ChangelogListModel::Clear()
{
    while (!rows.empty()) {
        beginRemoveRows(QModelIndex(), 0, 0);
        rows.erase(rows.begin());
        endRemoveRows();
    }
}

void ChangelogListModel::AddIfNew(const CL::ChangeLog& changelog)
{
    if (std::find(rows.begin(), rows.end(), changelog) != rows.end()) {
        return;
    }
    const int row = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), row, row);
    rows.push_back(changelog);
    endInsertRows();
}

void ChangelogListModel::SortByVersion()
{
    beginResetModel();
    std::stable_sort(rows.begin(), rows.end(),
        [](const CL::ChangeLog& a, const CL::ChangeLog& b) { return a.GetVersion() < b.GetVersion(); });
    endResetModel();
}

QString ChangelogListModel::GetVersionString(std::size_t row) const
{
    return row < rows.size() ? QString::fromStdString(rows[row].GetVersion().GetAsString()) : QString();
}

QString ChangelogListModel::GetModifiedString(std::size_t row) const
{
    if (row >= rows.size()) {
        return {};
    }
    const QDateTime time = QDateTime::fromSecsSinceEpoch(rows[row].GetModificationTime()).toLocalTime();
    return QLocale::c().toString(time, QStringLiteral("MMM dd yyyy hh:mm AP"));
}

void ChangelogListModel::NotifyAllChanged()
{
    if (rows.empty()) {
        return;
    }
    emit dataChanged(index(0), index(static_cast<int>(rows.size()) - 1), {});
}

int ChangelogListModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(rows.size());
}

QVariant ChangelogListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case VersionRole:
        return GetVersionString(row);
    case ModifiedRole:
        return GetModifiedString(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChangelogListModel::roleNames() const
{
    return { { VersionRole, QByteArrayLiteral("version") }, { ModifiedRole, QByteArrayLiteral("modified") } };
}

} // namespace mivo::qt
