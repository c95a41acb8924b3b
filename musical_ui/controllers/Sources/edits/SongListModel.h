#pragma once

#include <QAbstractListModel>

#include <kit/Types.h>

#include <string>
#include <vector>

namespace mivo::qt {

// The show's songs in song-number order with their attacca states: 0 "plays"
// (stop at the end), 1 "continue" (into the next song), 2 "x" (skipped).
class SongListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        std::string songNumber;
        std::string songName;
        UInt8 state = 0;
    };

    explicit SongListModel(std::vector<Row> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The first row of that number; rowCount() when there is none.
    int IndexOfSong(const std::string& songNumber) const;
    // Moves the song's state on by one (0, 1, 2, 0, ...) and returns it; 0 for a
    // song not in the list.
    UInt8 CycleAttaccaState(const std::string& songNumber);
    // One state per row, in row order; only changed rows report a change.
    void SetAttaccaStates(const std::vector<UInt8>& states);

private:
    std::vector<Row> rows;
};

} // namespace mivo::qt
