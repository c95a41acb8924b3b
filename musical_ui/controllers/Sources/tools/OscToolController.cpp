/*
 * Runs the OSC cue window, a point tool whose tick is a beat plus a microshift and whose event
 * carries a message and a network id. The constructor lists the player's network destinations for
 * the window's network box. OpenForNewEvent and OpenForEvent fill the position, the shift limits
 * and the values. The creation and change requests turn the inputs back into an event through the
 * edit controller.
 */
#include "OscToolController.h"

#include "NetworkListModel.h"
#include "PointToolInputs.h"
#include "ToolTicks.h"

#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/OscProperties.h>
#include <mivo_player_core/Interface.h>

#include <QDebug>
#include <QUrl>
#include <QVariant>

#include <exception>
#include <utility>

namespace mivo::qt {

OscToolController::OscToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : PointToolController(engine, std::move(player), editController, parent, PointToolKind::kOsc)
{
    CL::NetworkPathVectorT destinations;
    try {
        if (this->player) {
            destinations = this->player->GetNetworks();
        }
    } catch (const std::exception& e) {
        qDebug() << "Error reading the OSC destinations:" << e.what();
    }
    // Made even when reading the destinations failed, so the window always has a model, which is
    // empty then.
    networkListModel = std::make_unique<mivo::NetworkListModel>(destinations);
    if (QObject* window = GetQmlObject()) {
        window->setProperty(
            "networkModel", QVariant::fromValue(static_cast<QObject*>(networkListModel.get())));
    }
}

OscToolController::~OscToolController()
{
    // The window goes later (deferred): it must not show a model that is gone.
    if (QObject* window = GetQmlObject()) {
        window->setProperty("networkModel", QVariant());
    }
}

void OscToolController::RefreshShiftInputs()
{
    QObject* window = GetQmlObject();
    if (!window || !player) {
        return;
    }
    // The shift resets to 0 before the microshift inputs are recomputed for the new position.
    window->setProperty("inShift", 0);
    try {
        point_tool::RefreshMicroshift(window, *barListModel, *player, minStartTick);
    } catch (const std::exception& e) {
        qDebug() << "Error updating the microshift:" << e.what();
    }
}

void OscToolController::OpenForNewEvent(
    const TL::BarsBeats& position, const TL::BarsBeats&, UInt32 minimumStartTick)
{
    // Stored before the window check, since RefreshShiftInputs reads it later.
    minStartTick = minimumStartTick;
    if (!GetQmlObject()) {
        return;
    }
    SetBarInputs(position);
    SetBeatInputs(position);
    SetInShiftMin(minStartTick);
    ShowWindow();
    // Refreshed after the position inputs are set and the window is shown.
    RefreshShiftInputs();
}

void OscToolController::onToolCreationRequest(
    QString bar, int beat, QString value, QString networkId, double inShift)
{
    try {
        if (!MayEdit(false)) {
            return;
        }
        // Unlike a change request, the created tick is not raised to the song's start.
        const std::uint32_t tick = tool_ticks::ShiftedTick(TickOf(bar, beat), inShift);
        AddEvent(
            CL::Osc(tick, WindowEventId(), CL::OscProperties(value.toStdString(), networkId.toStdString())));
    } catch (const std::exception& e) {
        qDebug() << "Error adding event:" << e.what();
    }
}

void OscToolController::OpenForEvent(cmn::MivoEvent* mivoEvent, UInt32 minimumStartTick)
{
    if (!GetQmlObject() || !mivoEvent || !player) {
        return;
    }
    SetWindowProperty("isEdit", true);
    try {
        const std::uint32_t tick = mivoEvent->start();
        // The event's tick is split into a beat position and the rest, e.g. tick 1000 over a beat
        // at 960 gives a shift of 40.
        const TL::BarsBeats position = player->GetBarBeatLeftByTick(tick);
        SetBarInputs(position);
        SetBeatInputs(position);
        minStartTick = minimumStartTick;
        SetInShiftMin(minStartTick);
        SetWindowProperty("inShiftMax", player->GetAvailableShiftAfterBarBeat(position.tick, true));
        SetWindowProperty("inShift", tick > position.tick ? static_cast<double>(tick - position.tick) : 0.0);
    } catch (const std::exception& e) {
        qDebug() << "Error opening the OSC tool:" << e.what();
    }
    // The values are filled even when reading the position threw.
    SetStrValue(mivoEvent->osc_properties().Message);
    SetWindowProperty("eventId", QString::fromStdString(mivoEvent->EventId()));
    SelectNetwork(mivoEvent->osc_properties().NetworkId);
    ShowWindow();
    KeepEditedEvent(*mivoEvent);
}

void OscToolController::onToolChangeRequest(
    QString bar, int beat, QString value, QString networkId, double inShift)
{
    try {
        if (!MayEdit(true)) {
            return;
        }
        // The shift comes first: a cue whose beat and shift lie before the song's
        // current start moves to it.
        const std::uint32_t tick = RaisedToStart(tool_ticks::ShiftedTick(TickOf(bar, beat), inShift));
        const bool moved = EditEventStartEndValues(*editedEvent, tick, tick);
        // The kept copy moves to the new tick as well, whether or not the editor accepted the
        // move.
        editedEvent->SetStart(tick);
        editedEvent->SetEnd(tick);
        const bool sent = EditEventOscPropertyValues(
            *editedEvent, CL::OscProperties(value.toStdString(), networkId.toStdString()));
        if (moved || sent) {
            emit valuesUpdated();
        }
    } catch (const std::exception& e) {
        qDebug() << "Error editing event:" << e.what();
    }
}

void OscToolController::SelectNetwork(const std::string& networkId)
{
    QObject* window = GetQmlObject();
    if (!window) {
        return;
    }
    const QString wanted = QString::fromStdString(networkId);
    // The first row whose network id matches is selected; an id that is not among the destinations
    // clears the selection with -1.
    for (int row = 0; row < networkListModel->rowCount(); ++row) {
        const QModelIndex index = networkListModel->index(row);
        if (networkListModel->data(index, mivo::NetworkListModel::NetworkIdRole).toString() == wanted) {
            window->setProperty("networkCurrentIndex", row);
            return;
        }
    }
    window->setProperty("networkCurrentIndex", -1);
}

} // namespace mivo::qt
