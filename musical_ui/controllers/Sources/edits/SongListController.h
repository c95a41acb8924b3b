#pragma once

#include "QmlController.h"

#include <QString>

#include <kit/Types.h>

#include <string>

class Interface;
class QQuickItem;

namespace mivo::qt {

class SongListModel;

// The edit panel's song list: shows the songs with their attacca states, loads a
// song when its row is clicked and cycles a song's state when its icon is.
//
// GUI thread only.
class SongListController : public QmlController {
    Q_OBJECT
public:
    SongListController(QQuickItem* view, Interface* player);
    ~SongListController() override;

    // Makes the song's row current; a number not listed leaves no row current.
    void SelectSong(const std::string& songNumber);
    // Reads every song's state from the player again.
    void RefreshAttaccaStates();

    SongListModel* GetModel() const { return model; }

signals:
    void AttaccaStateChanged(std::string songNum, UInt8 state);

public slots:
    void ItemClicked_(int index);
    void AttaccaStateChanged_(QString songNumber);

private:
    SongListModel* model = nullptr;
    Interface* player = nullptr;
};

} // namespace mivo::qt
