/*
 * Serves song rows to QML through three named roles and keeps a three-valued state per row,
 * changed either for one song by cycling or for all rows at once from a vector. The rows live in
 * the base's `rows` vector. Every change emits `dataChanged` for just the one row touched, so a
 * view repaints only that row.
 */
#include "SongListModel.h"

#include <iostream>

namespace mivo::qt {

namespace {

// The roles start just above Qt::UserRole (256), so they never clash with Qt's built-in roles;
// roleNames gives QML the names it binds to.
enum Role { SongNumberRole = 257, StatusRole = 258, SongNameRole = 259 };

// Any state outside 0 to 2 gives an empty QVariant, so the status cell shows nothing rather than a
// wrong word.
QVariant StatusText(UInt8 state)
{
    switch (state) {
    case 0:
        return QStringLiteral("plays");
    case 1:
        return QStringLiteral("continue");
    case 2:
        return QStringLiteral("x");
    default:
        return {};
    }
}

} // namespace

SongListModel::SongListModel(std::vector<SongListRow> songs, QObject* parent)
    : RowListModel(parent)
{
    rows = std::move(songs);
}

QVariant SongListModel::data(const QModelIndex& index, int role) const
{
    // A null from RowAt gives an empty value for every role.
    const SongListRow* found = RowAt(index);
    if (found == nullptr) {
        return {};
    }
    const SongListRow& row = *found;
    switch (role) {
    case SongNumberRole:
        return QString::fromStdString(row.songNumber);
    case StatusRole:
        return StatusText(row.state);
    case SongNameRole:
        return QString::fromStdString(row.songName);
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListModel::roleNames() const
{
    return { { SongNumberRole, "song_number" }, { StatusRole, "status" }, { SongNameRole, "song_name" } };
}

int SongListModel::IndexOfSong(const std::string& songNumber) const
{
    const int row = FindRow([&songNumber](const SongListRow& song) { return song.songNumber == songNumber; });
    // A song that is not found gives one past the last row: with 12 rows, 12. CycleAttaccaState
    // relies on this value to reject it.
    return row >= 0 ? row : static_cast<int>(rows.size());
}

UInt8 SongListModel::CycleAttaccaState(const std::string& songNumber)
{
    const int row = IndexOfSong(songNumber);
    // Catches the not-found value from IndexOfSong, so nothing past the end of `rows` is indexed.
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        std::cerr << "Invalid index for attacca state change.";
        return 0;
    }
    SongListRow& entry = rows[static_cast<std::size_t>(row)];
    // Worked wrap: state 2 becomes (2 + 1) % 3 = 0, and 0 becomes 1.
    entry.state = static_cast<UInt8>((entry.state + 1) % 3);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
    std::cout << "New state = " << StatusText(entry.state).toString().toStdString() << '\n';
    return entry.state;
}

void SongListModel::SetAttaccaStates(const std::vector<UInt8>& states)
{
    // Stops at the shorter of the two: with 5 rows and 3 states, only rows 0 to 2 change and rows
    // 3 and 4 keep their states.
    for (std::size_t i = 0; i < rows.size() && i < states.size(); ++i) {
        // Applying the same vector twice emits nothing the second time.
        if (rows[i].state != states[i]) {
            rows[i].state = states[i];
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed);
        }
    }
}

} // namespace mivo::qt
