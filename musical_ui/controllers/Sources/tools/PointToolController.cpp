#include "PointToolController.h"

#include <mivo_core/CL/Caesura.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Osc.h>

#include <QUrl>

namespace mivo::qt {

const PointToolKind PointToolKind::kCaesura { "CaesuraTool.qml", CL::Caesura::kCode, "Caesura",
    "QVariant,QVariant,double", SLOT(onCaesuraChangeRequest(QVariant, QVariant, double)),
    SLOT(onCaesuraCreationRequest(QVariant, QVariant, double)) };
const PointToolKind PointToolKind::kMarker { "MarkerTool.qml", CL::Marker::kCode, "Marker",
    "QString,int,QString", SLOT(onMarkerChangeRequest(QString, int, QString)),
    SLOT(onMarkerCreationRequest(QString, int, QString)) };
const PointToolKind PointToolKind::kOsc { "OscTool.qml", CL::Osc::kCode, "",
    "QString,int,QString,QString,double", SLOT(onToolChangeRequest(QString, int, QString, QString, double)),
    SLOT(onToolCreationRequest(QString, int, QString, QString, double)) };

PointToolController::PointToolController(QQmlEngine* engine, std::shared_ptr<Interface> player,
    EditController* editController, QObject* parent, const PointToolKind& kind)
    : EditToolController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/") + QString::fromLatin1(kind.qmlFile)),
        editController, std::move(player), kind.eventCode, parent, true)
    , kind(kind)
{
}

void PointToolController::ConnectSignals()
{
    ConnectToolSignals(kind.name, kind.requestArguments, kind.changeSlot, kind.createSlot, false);
}

void PointToolController::OpenForNewEvent(const TL::BarsBeats& position, const TL::BarsBeats&, UInt32)
{
    ShowForNewEvent(position, position);
}

void PointToolController::OpenForEvent(cmn::MivoEvent* mivoEvent, UInt32)
{
    if (!BeginEdit(mivoEvent)) {
        return;
    }
    SetStrValue(mivoEvent->value());
    ShowWindow();
}

} // namespace mivo::qt
