/*
 * Connects the transpose tool's QML window to the shared region-tool base. Requests from the
 * window arrive as bar text and beat numbers plus a half-step count. For a new region they are
 * turned into ticks and added as a CL::Transpose. For an existing event they are handed to the
 * base to change its start, end and count. Exceptions from either path are logged with qDebug and
 * do not leave the slot.
 */
#include "TransposeToolController.h"

#include <CL/Transpose.h>

#include <QDebug>
#include <QUrl>

#include <exception>
#include <utility>

namespace mivo::qt {

TransposeToolController::TransposeToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : EditToolController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TransposeTool.qml")), editController,
        std::move(player), CL::Transpose::kCode, parent, true)
{
}

void TransposeToolController::ConnectSignals()
{
    // Three signal and slot pairs, given in the order change, create, closing; each string must
    // match the QML and slot signatures exactly.
    ConnectRegionToolSignals(SIGNAL(changeTransposeRequest(QString, int, QString, int, int)),
        SLOT(onTransposeChangeRequest(QString, int, QString, int, int)),
        SIGNAL(createTransposeRequest(QString, int, QString, int, int)),
        SLOT(onTransposeCreationRequest(QString, int, QString, int, int)), SIGNAL(transposeToolClosing()),
        SLOT(onTransposeToolClosing()));
}

void TransposeToolController::onTransposeButtonClicked(
    TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    // With the header's default arguments, empty BarsBeats values are passed on.
    ShowForNewEvent(startBarsBeats, endBarsBeats);
}

void TransposeToolController::onTransposeCreationRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int halfSteps)
{
    try {
        // Nothing is added when MayEdit refuses.
        if (!MayEdit(false)) {
            return;
        }
        // The bar text may fail to convert; the throw is caught below, so no event is added.
        const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
        AddEvent(CL::Transpose(start, end, WindowEventId(), halfSteps));
    } catch (const std::exception& e) {
        qDebug() << "Error adding event:" << e.what();
    }
}

void TransposeToolController::onTransposeEdit(cmn::MivoEvent* mivoEvent)
{
    // When BeginEdit refuses, the window is not shown.
    if (!BeginEdit(mivoEvent)) {
        return;
    }
    // Half steps down are negative; the window shows them as they are.
    SetIntValue(mivoEvent->int_value());
    ShowWindow();
}

void TransposeToolController::onTransposeChangeRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int halfSteps)
{
    try {
        // Conversion errors thrown here are logged, and the event stays as it was.
        ChangeStartEndAndInt(startBar, startBeat, endBar, endBeat, halfSteps);
    } catch (const std::exception& e) {
        qDebug() << "Error editing event:" << e.what();
    }
}

void TransposeToolController::onTransposeToolClosing()
{
    // Re-emitted from the controller so that listeners outside the window hear that it is closing.
    emit transposeToolClosing();
}

} // namespace mivo::qt
