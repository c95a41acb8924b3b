/*
 * A flat, append-only list of text and integer value pairs that QML reads through the roles value
 * and displayname.
 */
#include "StringValueListModel.h"

StringValueListModel::StringValueListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void StringValueListModel::append(const Item& item)
{
    const int row = static_cast<int>(items.size());
    beginInsertRows(QModelIndex(), row, row);
    items.append(item);
    endInsertRows();
}

void StringValueListModel::append(const QString& text, int value)
{
    // Goes through the Item overload, so each append signals exactly one inserted row.
    append(Item { text, value });
}

int StringValueListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children; a tree view asking below a row must get none.
    return parent.isValid() ? 0 : static_cast<int>(items.size());
}

QVariant StringValueListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // Rows outside the list read as an empty QVariant.
    if (row < 0 || row >= items.size()) {
        return {};
    }
    switch (role) {
    // Plain display views and the displayname role both get the text.
    case Qt::DisplayRole:
    case DisplayNameRole:
        return items.at(row).text;
    case ValueRole:
        return items.at(row).value;
    default:
        return {};
    }
}

QHash<int, QByteArray> StringValueListModel::roleNames() const
{
    return { { ValueRole, "value" }, { DisplayNameRole, "displayname" } };
}
