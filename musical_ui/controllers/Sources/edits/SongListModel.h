#pragma once

#include "RowListModel.h"

#include <kit/Types.h>

#include <string>
#include <vector>

namespace mivo::qt {

// One song of the song list.
struct SongListRow {
    std::string songNumber;
    std::string songName;
    UInt8 state = 0;
};

// The show's songs in song-number order with their attacca states: 0 "plays"
// (stop at the end), 1 "continue" (into the next song), 2 "x" (skipped).
class SongListModel : public RowListModel<SongListRow> {
    Q_OBJECT
public:
    explicit SongListModel(std::vector<SongListRow> songs, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The first row of that number; rowCount() when there is none.
    int IndexOfSong(const std::string& songNumber) const;
    // Moves the song's state on by one (0, 1, 2, 0, ...) and returns it; 0 for a
    // song not in the list.
    UInt8 CycleAttaccaState(const std::string& songNumber);
    // One state per row, in row order; only changed rows report a change.
    void SetAttaccaStates(const std::vector<UInt8>& states);
};

} // namespace mivo::qt
