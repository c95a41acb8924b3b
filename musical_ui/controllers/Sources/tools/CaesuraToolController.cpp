/*
 * Drives the caesura tool window. Opening it fills the bar, beat and microshift inputs for a new
 * or existing caesura. The window's request slots turn the chosen beat plus microshift into one
 * tick and add a CL::Caesura or change the edited one. minStartTick, stored on each open, is the
 * floor that RefreshShiftInputs passes on. Calls to the player sit inside try blocks that log any
 * std::exception with qDebug, so no exception leaves a slot.
 */
#include "CaesuraToolController.h"

#include "PointToolInputs.h"
#include "ToolTicks.h"

#include <mivo_core/CL/Caesura.h>
#include <mivo_player_core/Interface.h>

#include <QDebug>
#include <QUrl>

#include <exception>
#include <utility>

namespace mivo::qt {

namespace {

QString ToolNote(int versionTarget)
{
    // Version targets 1 and 2 each get their own note; any other target gets an empty note.
    switch (versionTarget) {
    case 1:
        return QStringLiteral("Note: This caesura will only occur in Bell|wyn.");
    case 2:
        return QStringLiteral("Note: This caesura will only occur in Cor|vane.");
    default:
        return {};
    }
}

} // namespace

void CaesuraToolController::RefreshShiftInputs()
{
    // Without a player the shift inputs are left as they are.
    if (!player) {
        return;
    }
    try {
        point_tool::RefreshMicroshift(GetQmlObject(), *barListModel, *player, minStartTick);
    } catch (const std::exception& e) {
        qDebug() << "Error updating the microshift:" << e.what();
    }
}

void CaesuraToolController::OpenForNewEvent(
    const TL::BarsBeats& position, const TL::BarsBeats&, UInt32 minimum)
{
    if (!GetQmlObject()) {
        return;
    }
    // Stored before RefreshShiftInputs, which reads it.
    minStartTick = minimum;
    SetBarInputs(position);
    SetBeatInputs(position);
    SetInShiftMin(minStartTick);
    RefreshShiftInputs();
    ShowWindow();
}

void CaesuraToolController::onCaesuraCreationRequest(QVariant bar, QVariant beat, double inShift)
{
    try {
        if (!MayEdit(false)) {
            return;
        }
        // The microshift is applied through tool_ticks::ShiftedTick to the tick of the chosen
        // beat.
        const std::uint32_t tick = tool_ticks::ShiftedTick(TickOf(bar, beat), inShift);
        AddEvent(CL::Caesura(tick, WindowEventId(), 0));
    } catch (const std::exception& e) {
        qDebug() << "Error adding event:" << e.what();
    }
}

void CaesuraToolController::OpenForEvent(cmn::MivoEvent* mivoEvent, UInt32)
{
    if (!GetQmlObject() || !mivoEvent || !player) {
        return;
    }
    // Set before the try, so the window opens in edit mode even if reading the positions fails.
    SetWindowProperty("isEdit", true);
    try {
        // The main controller gives an existing caesura no minimum start tick;
        // the one a new caesura gets keeps the slider's floor on the start beat
        // meaningful.
        minStartTick = player->GetMinStartTickIndex();
        const std::uint32_t tick = mivoEvent->start();
        // position is the beat at or left of the caesura's tick, and the remainder becomes the
        // shift. Example: a caesura at 1000 with its beat at 960 gives inShift 40; a tick not past
        // the beat gives 0.
        const TL::BarsBeats position = player->GetBarBeatLeftByTick(tick);
        SetBarInputs(position);
        SetBeatInputs(position);
        SetWindowProperty("inShiftMax", player->GetAvailableShiftAfterBarBeat(position.tick, true));
        SetWindowProperty("inShift", tick > position.tick ? static_cast<double>(tick - position.tick) : 0.0);
    } catch (const std::exception& e) {
        qDebug() << "Error opening the caesura tool:" << e.what();
    }
    // These steps run even when the try above failed, so the window still shows and the event is
    // still kept.
    SetWindowProperty("eventId", QString::fromStdString(mivoEvent->EventId()));
    ShowWindow();
    SetWindowProperty("toolNote", ToolNote(mivoEvent->VersionTarget()));
    KeepEditedEvent(*mivoEvent);
}

void CaesuraToolController::onCaesuraChangeRequest(QVariant bar, QVariant beat, double inShift)
{
    try {
        if (!MayEdit(true)) {
            return;
        }
        // RaisedToStart applies before the shift. Start and end get the same tick because a
        // caesura is a point, and valuesUpdated is emitted only when the edit reports success.
        const std::uint32_t tick = tool_ticks::ShiftedTick(RaisedToStart(TickOf(bar, beat)), inShift);
        if (EditEventStartEndValues(*editedEvent, tick, tick)) {
            emit valuesUpdated();
        }
    } catch (const std::exception& e) {
        qDebug() << "Error editing event:" << e.what();
    }
}

} // namespace mivo::qt
