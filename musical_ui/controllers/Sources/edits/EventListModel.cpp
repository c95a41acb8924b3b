/*
 * Presents EventInfoItem rows to the event list view under four named roles. The in and out
 * columns are turned into bar text through the edit model each time they are read.
 */
#include "EventListModel.h"

#include "EditModel.h"
#include "EventTexts.h"
#include "WindowNumbers.h"

namespace mivo::qt {

namespace {

// Numbered from 257, past Qt::UserRole (256), so these roles never collide with Qt's own.
enum Role { InBeatRole = 257, OutRole = 258, TypeRole = 259, CountRole = 260 };

QString TypeName(std::uint8_t code)
{
    return event_texts::KindName(code, event_texts::Place::EventList);
}

} // namespace

EventListModel::EventListModel(EditModel* editModel, QObject* parent)
    : RowListModel(parent)
    , editModel(editModel)
{
}

QVariant EventListModel::data(const QModelIndex& index, int role) const
{
    const EventInfoItem* found = RowAt(index);
    if (found == nullptr) {
        return {};
    }
    const EventInfoItem& row = *found;
    switch (role) {
    case InBeatRole:
        return window_numbers::Digits(
            QString::fromStdString(editModel->GetBarString(static_cast<int>(row.start))));
    case OutRole:
        // Only a paired event has an end to show; a single event shows "-".
        return row.isPaired ? window_numbers::Digits(
                   QString::fromStdString(editModel->GetBarString(static_cast<int>(row.end))))
                            : QStringLiteral("-");
    case TypeRole:
        return TypeName(row.code);
    case CountRole:
        // The count role carries the row's whole value text: a count, but also an SFX name or an
        // OSC cue's short message.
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
    // The reset tells the view that every row changed, so no row index it holds stays valid.
    rows = std::move(items);
    endResetModel();
}

int EventListModel::IndexOf(const EventInfoItem& item) const
{
    return FindRow([&item](const EventInfoItem& row) { return row == item; });
}

} // namespace mivo::qt
