/*
 * Builds the song list from the player's songs and their attacca states, and loads the song of a
 * clicked row. An icon click is relayed as a cycled attacca state for the player. The view holds
 * the model only while the controller lives.
 */
#include "SongListController.h"

#include "SongListModel.h"

#include <QQuickItem>
#include <QVariant>

#include <mivo_player_core/Interface.h>

#include <iostream>

namespace mivo::qt {

SongListController::SongListController(QQuickItem* view, Interface* player)
    : QmlController(view, nullptr)
    , player(player)
{
    std::vector<SongListRow> rows;
    for (const auto& [number, name] : player->GetSongNamesBySongNumber()) {
        rows.push_back({ number, name, player->GetAttacca(number) });
    }
    model = new SongListModel(std::move(rows));
    if (view != nullptr) {
        // Passed as QObject* so QML sees the model as an object.
        view->setProperty("model", QVariant::fromValue(static_cast<QObject*>(model)));
        connect(view, SIGNAL(itemClicked(int)), this, SLOT(ItemClicked_(int)));
        connect(view, SIGNAL(attaccaStateChanged(QString)), this, SLOT(AttaccaStateChanged_(QString)));
    }
}

SongListController::~SongListController()
{
    // The view may outlive us: it must not keep a model that is gone.
    if (QObject* view = GetQmlObject()) {
        view->setProperty("model", QVariant());
    }
    delete model;
}

void SongListController::ItemClicked_(int index)
{
    std::cout << "Index Changed: " << index << '\n';
    if (index < 0 || index >= model->rowCount()) {
        return;
    }
    // Role 257 of the row is read as the song's number. Clicking the song that is already loaded
    // does not load it again.
    const std::string number = model->data(model->index(index), 257).toString().toStdString();
    if (number != player->GetCurrentSongNumber()) {
        player->LoadSong(number);
    }
}

void SongListController::AttaccaStateChanged_(QString songNumber)
{
    // Whether the song is listed is taken before the model cycles its state.
    const bool listed = model->IndexOfSong(songNumber.toStdString()) < model->rowCount();
    const UInt8 state = model->CycleAttaccaState(songNumber.toStdString());
    // A song not in the list has no state to store: the player must not hear of it.
    if (!listed) {
        return;
    }
    emit AttaccaStateChanged(songNumber.toStdString(), state);
}

void SongListController::SelectSong(const std::string& songNumber)
{
    const int row = model->IndexOfSong(songNumber);
    QObject* view = GetQmlObject();
    if (view == nullptr) {
        return;
    }
    // The index is set only when it differs, so selecting the loaded song again leaves the view
    // untouched.
    if (view->property("currentIndex").toInt() == row) {
        std::cout << "Already at loaded song index\n";
    } else {
        view->setProperty("currentIndex", row);
        std::cout << "Setting to New Index!\n";
    }
}

void SongListController::RefreshAttaccaStates()
{
    std::vector<UInt8> states;
    // States are read in the same order the constructor listed the songs, one state per song.
    for (const auto& [number, name] : player->GetSongNamesBySongNumber()) {
        states.push_back(player->GetAttacca(number));
    }
    model->SetAttaccaStates(states);
}

} // namespace mivo::qt
