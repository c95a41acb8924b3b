/*
 * Defines the three point-tool kinds and how a point tool opens its window on an existing event.
 * Each kind pairs its QML file and event code with the slot signatures that its window's change
 * and creation requests are connected to. OpenForEvent fills that window from the event's text
 * value.
 */
#include "PointToolController.h"

#include <mivo_core/CL/Caesura.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Osc.h>

namespace mivo::qt {

namespace {

// A window of the In position alone, on the grid with the click edits.
PointToolKind PointKind(
    const char* qmlFile, std::uint8_t eventCode, const char* name, EditToolRequests requests)
{
    // The grid flag is always true here, and the fifth field, which every region kind sets to
    // true, is false.
    return { { qmlFile, eventCode, name, true, false, requests } };
}

} // namespace

const PointToolKind PointToolKind::kCaesura = PointKind("CaesuraTool.qml", CL::Caesura::kCode, "Caesura",
    { "QVariant,QVariant,double", SLOT(onCaesuraChangeRequest(QVariant, QVariant, double)),
        SLOT(onCaesuraCreationRequest(QVariant, QVariant, double)) });
const PointToolKind PointToolKind::kMarker = PointKind("MarkerTool.qml", CL::Marker::kCode, "Marker",
    { "QString,int,QString", SLOT(onMarkerChangeRequest(QString, int, QString)),
        SLOT(onMarkerCreationRequest(QString, int, QString)) });
// The signature string lists the same five parameter types as both slots, so the window's requests
// must carry them in this order.
const PointToolKind PointToolKind::kOsc = PointKind("OscTool.qml", CL::Osc::kCode, "",
    { "QString,int,QString,QString,double", SLOT(onToolChangeRequest(QString, int, QString, QString, double)),
        SLOT(onToolCreationRequest(QString, int, QString, QString, double)) });

void PointToolController::OpenForEvent(cmn::MivoEvent* mivoEvent, UInt32)
{
    // When BeginEdit refuses the event, the window is neither filled nor shown.
    if (!BeginEdit(mivoEvent)) {
        return;
    }
    SetStrValue(mivoEvent->value());
    ShowWindow();
}

} // namespace mivo::qt
