/*
 * Runs the marker tool window: it loads the window from a Qt resource and turns a bar, a beat and
 * a name into a marker event that the EditToolController base adds or changes. A new marker starts
 * from onMarkerButtonClicked. An existing marker starts from onMarkerEdit, which puts the event's
 * text into the window before showing it. ConnectSignals then wires the window's create, change
 * and closing requests to the slots here. Both request slots check MayEdit, pass the computed tick
 * through RaisedToStart, and log standard exceptions instead of letting them leave the slot.
 */
#include "MarkerToolController.h"

#include <CL/Marker.h>

#include <QDebug>
#include <QUrl>

#include <exception>
#include <utility>

namespace mivo::qt {

MarkerToolController::MarkerToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : EditToolController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/MarkerTool.qml")), editController,
        std::move(player), CL::Marker::kCode, parent, true)
{
}

void MarkerToolController::ConnectSignals()
{
    ConnectWindowSignal(SIGNAL(changeMarkerRequest(QString, int, QString)),
        SLOT(onMarkerChangeRequest(QString, int, QString)));
    ConnectWindowSignal(SIGNAL(createMarkerRequest(QString, int, QString)),
        SLOT(onMarkerCreationRequest(QString, int, QString)));
    // The bar-and-beat panel is optional: with no child of that name, beat input update requests
    // are simply not connected.
    if (QObject* panel = FindWindowChild("barAndBeatPanel")) {
        connect(panel, SIGNAL(inBeatInputUpdateRequest(QVariant)), this,
            SLOT(onInBeatInputUpdateRequest(QVariant)));
    }
    ConnectWindowSignal(SIGNAL(markerToolClosing()), SLOT(onMarkerToolClosing()));
}

void MarkerToolController::onMarkerButtonClicked(TL::BarsBeats position)
{
    // A marker is a point, so the clicked position is both its start and its end.
    ShowForNewEvent(position, position);
}

void MarkerToolController::onMarkerCreationRequest(QString bar, int beat, QString value)
{
    try {
        if (!MayEdit(false)) {
            return;
        }
        // The same tick conversion as in onMarkerChangeRequest, so a marker lands where an edited
        // one would.
        const std::uint32_t tick = RaisedToStart(TickOf(bar, beat));
        AddEvent(CL::Marker(tick, WindowEventId(), value.toStdString()));
    } catch (const std::exception& e) {
        qDebug() << "Error adding event:" << e.what();
    }
}

void MarkerToolController::onMarkerEdit(cmn::MivoEvent* mivoEvent)
{
    // When BeginEdit refuses the event, the window is neither filled nor shown.
    if (!BeginEdit(mivoEvent)) {
        return;
    }
    SetStrValue(mivoEvent->value());
    ShowWindow();
}

void MarkerToolController::onMarkerChangeRequest(QString bar, int beat, QString value)
{
    try {
        if (!MayEdit(true)) {
            return;
        }
        const std::uint32_t tick = RaisedToStart(TickOf(bar, beat));
        // Start and end are the same tick, keeping the marker a single point.
        const bool moved = EditEventStartEndValues(*editedEvent, tick, tick);
        // Both edits always run, so a move and a rename in one request both apply; valuesUpdated
        // is emitted once if either of them changed anything.
        const bool named = EditEventStringValue(*editedEvent, value.toStdString());
        if (moved || named) {
            emit valuesUpdated();
        }
    } catch (const std::exception& e) {
        qDebug() << "Error editing event:" << e.what();
    }
}

void MarkerToolController::onMarkerToolClosing()
{
    emit markerToolClosing();
}

} // namespace mivo::qt
