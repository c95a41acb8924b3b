#include "EventListModel.h"

#include "EditModel.h"
#include "EventTexts.h"

namespace mivo::qt {

namespace {

enum Role { InBeatRole = 257, OutRole = 258, TypeRole = 259, CountRole = 260 };

QString TypeName(std::uint8_t code)
{
    return event_texts::KindName(code, event_texts::Place::EventList);
}

} // namespace

EventListModel::EventListModel(EditModel* editModel, QObject* parent)
    : QAbstractListModel(parent)
    , editModel(editModel)
{
}

int EventListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant EventListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows.size())) {
        return {};
    }
    const EventInfoItem& row = rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case InBeatRole:
        return QString::fromStdString(editModel->GetBarString(static_cast<int>(row.start)));
    case OutRole:
        return row.isPaired ? QString::fromStdString(editModel->GetBarString(static_cast<int>(row.end)))
                            : QStringLiteral("-");
    case TypeRole:
        return TypeName(row.code);
    case CountRole:
        return row.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> EventListModel::roleNames() const
{
    return { { InBeatRole, "inbeat" }, { OutRole, "out" }, { TypeRole, "type" }, { CountRole, "count" } };
}

void EventListModel::SetItems(std::vector<EventInfoItem> items)
{
    beginResetModel();
    rows = std::move(items);
    endResetModel();
}

EventInfoItem EventListModel::ItemAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        return {};
    }
    return rows[static_cast<std::size_t>(row)];
}

int EventListModel::IndexOf(const EventInfoItem& item) const
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace mivo::qt
