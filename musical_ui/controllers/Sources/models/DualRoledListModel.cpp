/*
 * Keeps shared two-text rows in order for QML and reads or writes them by role. Reads go through
 * the item's virtual first() and second(), while writes go to the stored texts. removeRows and
 * dataStr can be called from QML.
 */
#include "DualRoledListModel.h"

#include <utility>

DualRoledListModel::DualRoledListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void DualRoledListModel::append(std::shared_ptr<DualRoleItem> item)
{
    const int row = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), row, row);
    rows.append(std::move(item));
    endInsertRows();
}

bool DualRoledListModel::IsRow(int row) const
{
    return row >= 0 && row < rows.size();
}

int DualRoledListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children; a tree view asking below a row must get none.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant DualRoledListModel::data(const QModelIndex& index, int role) const
{
    if (!IsRow(index.row())) {
        return {};
    }
    const DualRoleItem& item = *rows.at(index.row());
    switch (role) {
    // Plain views that ask for the display role get the same text as FirstRole.
    case Qt::DisplayRole:
    case FirstRole:
        return item.first();
    case ValueRole:
        return item.value;
    case SecondRole:
        return item.second();
    default:
        return {};
    }
}

bool DualRoledListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!IsRow(index.row())) {
        return false;
    }
    DualRoleItem& item = *rows.at(index.row());
    switch (role) {
    case FirstRole:
        item.firstText = value.toString();
        break;
    case SecondRole:
        item.secondText = value.toString();
        break;
    case ValueRole:
        item.value = value.toInt();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index, { role });
    return true;
}

QHash<int, QByteArray> DualRoledListModel::roleNames() const
{
    return { { ValueRole, "value" }, { FirstRole, "first" }, { SecondRole, "second" } };
}

bool DualRoledListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // The range must fit inside the list: with 5 rows, row 3 and count 2 remove rows 3 and 4,
    // while count 3 is refused because 3 > 5 - 3.
    if (parent.isValid() || row < 0 || count < 1 || row > rows.size() - count) {
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    rows.remove(row, count);
    endRemoveRows();
    return true;
}

QVariant DualRoledListModel::dataStr(int index, const QString& role) const
{
    const QByteArray name = role.toUtf8();
    int roleId = Qt::DisplayRole;
    // Calls the virtual roleNames(), so roles a subclass adds are searched too; the scan stops at
    // the first name that matches.
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == name) {
            roleId = it.key();
            break;
        }
    }
    // An index outside the list yields an invalid model index, so data() returns an empty
    // QVariant.
    return data(this->index(index, 0), roleId);
}
