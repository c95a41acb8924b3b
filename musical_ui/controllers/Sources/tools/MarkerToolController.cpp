/*
 * Turns the marker window's requests into marker events: a create request adds a CL::Marker at the
 * tick of the bar and beat with the window's event id and text, and a change request moves the
 * kept event and renames it.
 */
#include "MarkerToolController.h"

#include <mivo_core/CL/Marker.h>

#include <QDebug>
#include <QUrl>

#include <exception>
#include <utility>

namespace mivo::qt {

void MarkerToolController::onMarkerCreationRequest(QString bar, int beat, QString value)
{
    try {
        if (!MayEdit(false)) {
            return;
        }
        const std::uint32_t tick = RaisedToStart(TickOf(bar, beat));
        // The result is not needed here: a failure has already been reported.
        AddEvent(CL::Marker(tick, WindowEventId(), value.toStdString()));
    } catch (const std::exception& e) {
        qDebug() << "Error adding event:" << e.what();
    }
}

void MarkerToolController::onMarkerChangeRequest(QString bar, int beat, QString value)
{
    try {
        if (!MayEdit(true)) {
            return;
        }
        const std::uint32_t tick = RaisedToStart(TickOf(bar, beat));
        // A marker is a point, so start and end get the same tick.
        const bool moved = EditEventStartEndValues(*editedEvent, tick, tick);
        const bool named = EditEventStringValue(*editedEvent, value.toStdString());
        if (moved || named) {
            emit valuesUpdated();
        }
    } catch (const std::exception& e) {
        qDebug() << "Error editing event:" << e.what();
    }
}

} // namespace mivo::qt
