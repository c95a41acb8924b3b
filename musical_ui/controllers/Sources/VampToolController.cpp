/*
 * Connects the vamp tool's QML window to the shared region-tool base, in the same way as the
 * transpose tool. Here the integer is a loop count, where 0 means the loop runs until released.
 * New regions become CL::Vamp events. Edits of an existing event go to the base to change its
 * start, end and count.
 */
#include "VampToolController.h"

#include <CL/Vamp.h>

namespace mivo::qt {

VampToolController::VampToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : EditToolController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/VampTool.qml")), editController,
        std::move(player), CL::Vamp::kCode, parent, true)
{
}

void VampToolController::ConnectSignals()
{
    ConnectRegionToolSignals(SIGNAL(changeVampRequest(QString, int, QString, int, int)),
        SLOT(onVampChangeRequest(QString, int, QString, int, int)),
        SIGNAL(createVampRequest(QString, int, QString, int, int)),
        SLOT(onVampCreationRequest(QString, int, QString, int, int)), SIGNAL(vampToolClosing()),
        SLOT(onVampToolClosing()));
}

void VampToolController::onVampButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    ShowForNewEvent(startBarsBeats, endBarsBeats);
}

void VampToolController::onVampCreationRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    if (!MayEdit(false)) {
        return;
    }
    // Bar text and beats are turned into the region's start and end ticks.
    const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
    AddEvent(CL::Vamp(start, end, WindowEventId(), count));
}

void VampToolController::onVampEdit(cmn::MivoEvent* mivoEvent)
{
    if (!BeginEdit(mivoEvent)) {
        return;
    }
    // The stored count is read once and used both as the window's value and for its display text.
    const int count = mivoEvent->int_value();
    SetIntValue(count);
    // The display text overrides the plain number: a count of 3 shows "3", while 0 shows the
    // infinity sign.
    SetWindowProperty("value", count == 0 ? QStringLiteral("\u221E") : QString::number(count));
    ShowWindow();
}

void VampToolController::onVampChangeRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    ChangeStartEndAndInt(startBar, startBeat, endBar, endBeat, count);
}

void VampToolController::onVampToolClosing()
{
    emit vampToolClosing();
}

} // namespace mivo::qt
